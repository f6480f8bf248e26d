// A point-of-sale workstation with a customer display, started and left at the login: the
// customer must be left reading the closed-till screen and the port must be free again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTimer>

#include "app/arranque.h"
#include "core/devices/dispositivos.h"
#include "app/login.h"
#include "support/fixtures.h"
#include "support/pty.h"
#include "support/usuarios_datos.h"

namespace {

const QByteArray kConectar("\x1F\x40", 2);
const QByteArray kSaludo = QByteArray("\x0C") + "DISCULPE...         " + "CAJA CERRADA        ";

// Presses "Salir" on the login window as soon as it is up.
void SalirDelLoginCuandoAparezca() {
  auto *reloj = new QTimer(qApp);
  QObject::connect(reloj, &QTimer::timeout, reloj, [reloj] {
    for (QWidget *w : QApplication::topLevelWidgets()) {
      auto *login = qobject_cast<TLoginForm *>(w);
      if (login && login->isVisible()) {
        login->SalirBtn->click();
        reloj->deleteLater();
        return;
      }
    }
  });
  reloj->start(20);
}

}  // namespace

TEST(ArranqueConDisplay, LeavingTheLoginLeavesTheClosedScreenAndFreesThePort) {
  tarsel_test::PtyPair pty;
  ASSERT_TRUE(pty.ok());
  tarsel_test::DatosUsuarios datos;
  tarsel_test::FilaUsuario ana;
  ana.nombreUsuario = QStringLiteral("ANA");
  ana.clave = QStringLiteral("CLAVE");
  ana.nombre = QStringLiteral("Ana");
  datos.Agregar(ana);
  const QString registro = datos.Ruta() + QStringLiteral("/Tarsel.ini");
  {
    QFile f(registro);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("[Tarsel]\nDatos=%1\n"
                           "[Tarsel\\Puertos]\nCOM1=%2\n"
                           "[Tarsel\\Display]\nUsaDisplay=SI\nPuerto=COM1\nBaudios=9600\nBit_Dato=8\n"
                           "Paridad=0\nBit_Parada=1\n")
                .arg(Contexto().RutaDatos, pty.devicePath())
                .toUtf8());
  }
  tarsel_test::ScopedEnv reg("TARSEL_REGISTRO", registro);
  tarsel_test::ScopedEnv win("TARSEL_WININI", datos.Ruta() + QStringLiteral("/win.ini"));
  tarsel_test::ScriptedDialogs dialogos;

  SalirDelLoginCuandoAparezca();
  EXPECT_EQ(EjecutarTarsel(*qApp), 0);

  EXPECT_FALSE(DisplayAbierto());
  EXPECT_EQ(pty.readAll(), kConectar + kSaludo + kSaludo);
  EXPECT_TRUE(dialogos.shown().isEmpty());
}
