// The "Utilidades" commands as a user meets them: run from the main window's menu, which loads
// libtarsel-utilidades.so from beside the program and hands it the installation's folders.
// The library's boxes are answered through TARSEL_RESPUESTAS and logged through TARSEL_MENSAJES,
// as a script would; its dialogs are driven by their widgets.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTimer>
#include <functional>

#include "app/seleccion_mes.h"
#include "app/ventana_principal.h"
#include "core/base/configuracion.h"
#include "core/base/contexto.h"
#include "core/base/usuario.h"
#include "escenarios/auxiliares.h"
#include "support/fixtures.h"
#include "utilities/prueba_utilidades_test.h"

namespace {

using tarsel_test::TInstalacionUtilidades;

// Each test runs against its own temporary installation, with the context's folders pointing into
// it and a real main window on top. Ejecutar triggers a command, and the tests then check the
// message numbers that Cajas reads back and what the command left in the folders.
class UtilidadesMenu : public ::testing::Test {
 protected:
  // The folders and the user are set before the window is built, so it starts on this
  // installation. If the movement cannot be added, the test body is skipped and menu_ stays null,
  // which TearDown's reset accepts.
  void SetUp() override {
    ASSERT_TRUE(inst_.AgregarMovimiento(QStringLiteral("0000000001"), QStringLiteral("2024-03-04")));
    contexto_->RutaDatos = inst_.Datos();
    contexto_->RutaOriginal = inst_.Carpeta("Original");
    contexto_->RutaReportes = inst_.Carpeta("Reportes");
    contexto_->RutaExportar = inst_.Carpeta("Exportar");
    contexto_->RutaHistoricos = inst_.Historicos();
    contexto_->RutaRespaldos = inst_.Respaldos();
    contexto_->Usuario = &usuario_;
    menu_ = std::make_unique<TMenuF>();
    menu_->show();
  }
  // The window goes while the context and the user it works with still exist.
  void TearDown() override { menu_.reset(); }

  // Runs the menu command; `dialogo`, when given, is done with the job's own dialog once it is up.
  void Ejecutar(const QString &comando, const std::function<void(QDialog *)> &dialogo = {}) {
    // With no dialog to drive this starts true, so the last expectation holds without the timer
    // doing anything.
    bool hecho = !dialogo;
    QTimer vigia;
    // A modal dialog keeps trigger() from returning, so the dialog has to be driven from a timer
    // that fires inside its event loop.
    QObject::connect(&vigia, &QTimer::timeout, [&] {
      auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
      if (hecho || !d) return;
      // Marked before the call: if `dialogo` runs events itself, a later tick must not drive the
      // dialog a second time.
      hecho = true;
      dialogo(d);
    });
    vigia.start(20);
    QAction *accion = menu_->Accion(comando);
    ASSERT_TRUE(accion && accion->isEnabled()) << comando.toStdString();
    accion->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(hecho) << comando.toStdString();
  }
  // Gives the message numbers in the order logged: a line starting "2804|" yields 2804, while a
  // line whose first field is not a positive number is skipped.
  QList<int> Cajas() const {
    QList<int> numeros;
    for (const QString &l : inst_.Cajas().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
      if (l.section(QLatin1Char('|'), 0, 0).toInt() > 0) numeros << l.section(QLatin1Char('|'), 0, 0).toInt();
    return numeros;
  }

  // Declared first because the initialisers of the environment variables below take their paths
  // from it.
  TInstalacionUtilidades inst_;
  TContextoInstalado contexto_;
  tarsel_test::ScopedEnv mensajes_{"TARSEL_MENSAJES", inst_.Mensajes()};
  // Says yes to the question that starts the month's close (2804) and to the one that starts a
  // restore (2817).
  tarsel_test::ScopedEnv respuestas_{"TARSEL_RESPUESTAS", QStringLiteral("2804=Si,2817=Si")};
  tarsel_test::ScopedEnv registro_{"TARSEL_REGISTRO", inst_.Registro()};
  // The clock stands in April while the only movement is from March, so there is a month to close.
  tarsel_test::ScopedEnv fecha_{"TARSEL_FECHA", QStringLiteral("2024-04-01T09:00:00")};
  UsuarioGerente usuario_;
  std::unique_ptr<TMenuF> menu_;
};

TEST_F(UtilidadesMenu, CierreDeMesGuardaMarzoYAbreAbril) {
  EXPECT_FALSE(VerificarMesDeTrabajo());  // April, with March still open
  // The program has read its data before: its connection to the folder stays open, idle.
  plat::Database::Connection(inst_.Datos());
  // Drops whatever was logged so far, so that the list below holds the close's messages alone.
  QFile::remove(inst_.Mensajes());
  Ejecutar(QStringLiteral("mnCierreMensual"));
  EXPECT_EQ(Cajas(), QList<int>({2804, 2805})) << inst_.Cajas().toStdString();
  // Month then year: 04 and 2024, the month after the one closed.
  EXPECT_EQ(inst_.Cierre("MT"), QStringLiteral("042024"));
  EXPECT_TRUE(VerificarMesDeTrabajo());

  TSelecMesConsultForm meses;
  ASSERT_EQ(meses.Lista->count(), 1);
  EXPECT_EQ(meses.Lista->item(0)->text(), QStringLiteral("Mes de Marzo de 2024"));
  CambiarMesHistorico(meses.Rutas.value(0));
  // The data folder is now the archived month's, and March's movement is found there.
  EXPECT_EQ(TInstalacionUtilidades::Movimientos(Contexto().RutaDatos), QStringList({QStringLiteral("0000000001")}));
  CambiarMesHistorico(QString());
}

TEST_F(UtilidadesMenu, RespaldoYRecuperacion) {
  AsignarDatoEmpresa(QStringLiteral("Nombre"), QStringLiteral("Ferretería del Respaldo"));
  Ejecutar(QStringLiteral("mnRespaldoDatos"));
  EXPECT_EQ(Cajas(), QList<int>({2815})) << inst_.Cajas().toStdString();
  ASSERT_EQ(QDir(inst_.Respaldos()).entryList({QStringLiteral("*.zip")}).size(), 1);
  // The movement and the name both change after the backup, so the restore has to undo both.
  ASSERT_TRUE(inst_.AgregarMovimiento(QStringLiteral("0000000002"), QStringLiteral("2024-03-05")));
  AsignarDatoEmpresa(QStringLiteral("Nombre"), QStringLiteral("Otro Nombre"));

  Ejecutar(QStringLiteral("mnRecuperarRespaldos"), [](QDialog *d) { d->accept(); });
  // The log was not cleared between commands, so the backup's 2815 still heads the list.
  EXPECT_EQ(Cajas(), QList<int>({2815, 2817, 2818})) << inst_.Cajas().toStdString();
  EXPECT_EQ(TInstalacionUtilidades::Movimientos(inst_.Datos()), QStringList({QStringLiteral("0000000001")}));
  // The main window names the company the restored data belong to.
  EXPECT_TRUE(menu_->windowTitle().contains(QStringLiteral("Ferretería del Respaldo")))
      << menu_->windowTitle().toStdString();
}

TEST_F(UtilidadesMenu, MantenimientoYAcercaDeInforman) {
  const struct {
    const char *comando;
    int caja;
  } casos[] = {{"mnReodenarIndices", 2834}, {"mnReorganizarDoc", 2836}, {"mnAyudaAcercaDe", 2830}};
  for (const auto &c : casos) {
    // Each command starts with an empty log, so its own number must be the only one.
    QFile::remove(inst_.Mensajes());
    Ejecutar(QString::fromUtf8(c.comando));
    EXPECT_EQ(Cajas(), QList<int>({c.caja})) << c.comando << inst_.Cajas().toStdString();
  }
  // Only the last command's message is left in the log by now, and it must name the data folder.
  EXPECT_TRUE(inst_.Cajas().contains(inst_.Datos()));
}

TEST_F(UtilidadesMenu, ExportarLasTablasMarcadas) {
  Ejecutar(QStringLiteral("mnExportarInformacion"), [](QDialog *d) {
    auto *lista = d->findChild<QListWidget *>();
    ASSERT_TRUE(lista);
    for (const char *t : {"TBVENDED", "TRCAJDIA"}) {
      const auto items = lista->findItems(QString::fromUtf8(t), Qt::MatchExactly);
      ASSERT_EQ(items.size(), 1);
      items.first()->setCheckState(Qt::Checked);
    }
    d->accept();
  });
  // entryList sorts by name, and the exact comparison also shows that no unmarked table was
  // exported.
  EXPECT_EQ(QDir(inst_.Carpeta("Exportar")).entryList(QDir::Files),
            QStringList({QStringLiteral("TBVENDED.csv"), QStringLiteral("TRCAJDIA.csv")}));
}

TEST_F(UtilidadesMenu, PropiedadesGeneralesCambianNombreEImpuesto) {
  Ejecutar(QStringLiteral("mnPropiedades"), [](QDialog *d) {
    auto *nombre = d->findChild<QLineEdit *>(QStringLiteral("EEmpresa0"));
    auto *impuesto = d->findChild<QLineEdit *>(QStringLiteral("EImpuesto"));
    // The dialog is rejected before leaving, since trigger() would otherwise keep waiting on it.
    if (!nombre || !impuesto) {
      ADD_FAILURE() << "boxes not found";
      d->reject();
      return;
    }
    nombre->setText(QStringLiteral("Ferretería Ñandú, C.A."));
    impuesto->setText(QStringLiteral("12"));
    d->accept();
    // Still visible after accept() means the dialog refused the values; it is closed here so the
    // command can return.
    if (d->isVisible()) {
      ADD_FAILURE() << "properties refused";
      d->reject();
    }
  });
  EXPECT_EQ(DatoEmpresa(QStringLiteral("Nombre")), QStringLiteral("Ferretería Ñandú, C.A."));
  // The main window loads the configuration again after the properties.
  EXPECT_FLOAT_EQ(Contexto().TasaImpuesto, 0.12f);
  EXPECT_TRUE(menu_->windowTitle().contains(QStringLiteral("Ferretería Ñandú, C.A.")));
}

}  // namespace
