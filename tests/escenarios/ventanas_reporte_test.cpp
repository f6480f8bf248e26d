// The report windows as the main window holds them: after the preview is closed or the print
// dialog accepted the keyboard is still theirs, and closing one takes its frame away.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/modulos.h"
#include "app/ventana_principal.h"
#include "core/base/contexto.h"
#include "core/base/menu_comandos.h"
#include "core/base/usuario.h"
#include "escenarios/auxiliares.h"
#include "platform/clock.h"
#include "platform/inifile.h"
#include "platform/report/vista/preview.h"
#include "printing/layouts_predeterminados.h"
#include "support/datos_maestros.h"
#include "support/dialogo_prueba.h"
#include "support/fixtures.h"

namespace {

class VentanasReporte : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(datos_.Valido());
    contexto_->RutaDatos = datos_.Carpeta();
    contexto_->RutaReportes = dir_.filePath("Reportes");
    contexto_->RutaHistoricos = dir_.filePath("Historicos");
    QDir().mkpath(contexto_->RutaReportes);
    ASSERT_TRUE(InstalarLayoutsPredeterminados(contexto_->RutaReportes, contexto_->RutaDatos).Errores.isEmpty());
    plat::SetNowForTests(QDateTime(QDate(2024, 3, 7), QTime(10, 0)));
    plat::IniFile::Write(contexto_->ArchivoControl(), "Cierre", "MT", "032024");
    ASSERT_TRUE(datos_.Sql("INSERT INTO TBMONEDA (Id, Nombre, \"Factor cambio\", \"Moneda principal\") VALUES ('BS','Bolívar',1,1)"));
    ASSERT_TRUE(datos_.Sql("INSERT INTO TBCATEGO (Id, Nombre, \"Tipo comisión\") VALUES ('GEN','General','0')"));
    ASSERT_TRUE(datos_.Sql("INSERT INTO TBINVENT (Id, Tipo, \"Categoría\", Moneda, \"Descripción\", \"Precio máximo\", "
                           "Cantidad) VALUES ('P1','P','GEN','BS','TORNILLO 3/8',50,100)"));
    ASSERT_TRUE(datos_.Sql("INSERT INTO TBCLIENT (Id, Nombre) VALUES ('C1','Ferretería Uno')"));
    contexto_->PausaReintentoMs = 1;
    OlvidarComandosMenu();
    RegistrarModulos();
    contexto_->Usuario = &usuario_;
    menu_ = std::make_unique<TMenuF>();
    menu_->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(menu_.get(), tarsel_test::kPlazoVentanaMs));
  }
  void TearDown() override {
    menu_.reset();
    OlvidarComandosMenu();
    plat::SetNowForTests(QDateTime());
  }

  // Opens the report window of `item`; for the labels, with a product to print.
  QWidget *Abrir(const QString &item) {
    menu_->EjecutarItem(item);
    QMdiArea *area = menu_->AreaMdi();
    if (!QTest::qWaitFor([area] { return area->subWindowList().size() == 1; }, tarsel_test::kPlazoVentanaMs))
      return nullptr;
    QWidget *ventana = area->subWindowList().first()->widget();
    if (auto *eid = ventana->findChild<QLineEdit *>(QStringLiteral("EID"))) {
      eid->setFocus();
      QTest::keyClicks(eid, QStringLiteral("P1"));
      QTest::keyClick(eid, Qt::Key_Tab);
    }
    return ventana;
  }
  static QWidget *Foco() { return QApplication::focusWidget(); }
  // Whether the keyboard is (back) in `ventana`: once a preview or a dialog closes, the window
  // manager gives the focus back a moment later, seconds later on a loaded machine.
  static bool FocoEn(const QPointer<QWidget> &ventana) {
    return QTest::qWaitFor([&] { return ventana && Foco() && ventana->isAncestorOf(Foco()); },
                           tarsel_test::kPlazoVentanaMs);
  }
  // Whether the main window's area is left without a window (a closed one goes at the next
  // deferred deletion).
  bool SinVentanas() const {
    return QTest::qWaitFor([this] { return menu_->AreaMdi()->subWindowList().isEmpty(); }, tarsel_test::kPlazoVentanaMs);
  }

  TContextoInstalado contexto_;
  QTemporaryDir tmp_;
  QDir dir_{tmp_.path()};
  tarsel_test::DatosMaestros datos_;
  tarsel_test::ScriptedDialogs dialogos_;
  tarsel_test::ScopedEnv impresoras_{"TARSEL_IMPRESORAS", "PDF=pdf:" + tmp_.filePath("salida.pdf")};
  UsuarioGerente usuario_;
  std::unique_ptr<TMenuF> menu_;
};

// Closes every preview window as soon as it is up, counting them.
class CierraVistas {
 public:
  CierraVistas() {
    QObject::connect(&vigia_, &QTimer::timeout, [this] {
      for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<rpt::PreviewWindow *>(w); p && p->isVisible()) {
          ++vistas;
          p->close();
        }
    });
    vigia_.start(10);
  }
  int vistas = 0;

 private:
  QTimer vigia_;
};

const char *const kVentanas[] = {"mnRepListadoClientes", "mnRepRelacionVentas", "mnRepEtiquetasProductos"};

TEST_F(VentanasReporte, TrasLaVistaPreviaLasTeclasSiguenSiendoDeLaVentana) {
  for (const char *item : kVentanas) {
    SCOPED_TRACE(item);
    QPointer<QWidget> ventana = Abrir(QString::fromLatin1(item));
    ASSERT_TRUE(ventana);
    CierraVistas cierra;
    ASSERT_TRUE(Foco() && ventana->isAncestorOf(Foco()));
    QTest::keyClick(Foco(), Qt::Key_F9);
    ASSERT_TRUE(QTest::qWaitFor([&] { return cierra.vistas == 1; }, tarsel_test::kPlazoVentanaMs));
    ASSERT_TRUE(FocoEn(ventana)) << (Foco() ? Foco()->metaObject()->className() : "none");
    const QString capturas = qEnvironmentVariable("TARSEL_CAPTURAS");
    if (!capturas.isEmpty()) menu_->grab().save(QDir(capturas).filePath(QStringLiteral("%1_tras_vista.png").arg(item)));
    // A second F9 without a click: the preview again, then Esc closes the window.
    ASSERT_TRUE(Foco() && ventana->isAncestorOf(Foco())) << (Foco() ? Foco()->metaObject()->className() : "none");
    QTest::keyClick(Foco(), Qt::Key_F9);
    EXPECT_TRUE(QTest::qWaitFor([&] { return cierra.vistas == 2; }, tarsel_test::kPlazoVentanaMs));
    ASSERT_TRUE(FocoEn(ventana)) << (Foco() ? Foco()->metaObject()->className() : "none");
    QTest::keyClick(Foco(), Qt::Key_Escape);
    EXPECT_TRUE(SinVentanas());
    for (QMdiSubWindow *s : menu_->AreaMdi()->subWindowList()) delete s;
  }
}

TEST_F(VentanasReporte, TrasAceptarElDialogoDeImpresionLasTeclasSiguenSiendoDeLaVentana) {
  for (const char *item : kVentanas) {
    SCOPED_TRACE(item);
    QPointer<QWidget> ventana = Abrir(QString::fromLatin1(item));
    ASSERT_TRUE(ventana);
    int dialogos = 0;
    QTimer aceptar;
    QObject::connect(&aceptar, &QTimer::timeout, [&] {
      if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget()); d && d->isVisible()) {
        ++dialogos;
        d->accept();
      }
    });
    aceptar.start(10);
    ASSERT_TRUE(Foco() && ventana->isAncestorOf(Foco()));
    QTest::keyClick(Foco(), Qt::Key_F8);
    ASSERT_EQ(dialogos, 1);
    ASSERT_TRUE(FocoEn(ventana)) << (Foco() ? Foco()->metaObject()->className() : "none");
    QTest::keyClick(Foco(), Qt::Key_F8);
    EXPECT_EQ(dialogos, 2);
    ASSERT_TRUE(FocoEn(ventana)) << (Foco() ? Foco()->metaObject()->className() : "none");
    QTest::keyClick(Foco(), Qt::Key_Escape);
    EXPECT_TRUE(SinVentanas());
    for (QMdiSubWindow *s : menu_->AreaMdi()->subWindowList()) delete s;
  }
}

// Closed by Esc or by "Salir", a report window leaves no frame behind: nothing is listed under
// "Ventanas" and "Respaldo de Datos" finds no window open.
TEST_F(VentanasReporte, CerrarConEscOSalirNoDejaMarco) {
  for (const char *item : kVentanas) {
    for (const bool conEsc : {true, false}) {
      SCOPED_TRACE(std::string(item) + (conEsc ? " Esc" : " Salir"));
      QPointer<QWidget> ventana = Abrir(QString::fromLatin1(item));
      ASSERT_TRUE(ventana);
      if (conEsc) {
        ASSERT_TRUE(Foco() && ventana->isAncestorOf(Foco()));
        QTest::keyClick(Foco(), Qt::Key_Escape);
      } else {
        auto *salir = ventana->findChild<QPushButton *>(QStringLiteral("Salir"));
        ASSERT_TRUE(salir);
        salir->click();
      }
      EXPECT_TRUE(SinVentanas());
      const QString capturas = qEnvironmentVariable("TARSEL_CAPTURAS");
      if (!capturas.isEmpty())
        menu_->grab().save(QDir(capturas).filePath(QStringLiteral("%1_cerrada_%2.png").arg(item, conEsc ? "esc" : "salir")));
      for (QMdiSubWindow *s : menu_->AreaMdi()->subWindowList()) delete s;
    }
  }
}

}  // namespace
