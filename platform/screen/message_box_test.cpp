#include "platform/screen/message_box.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>

#include "support/dialogo_prueba.h"

namespace plat {
namespace {

// Runs `accion` on the box once it is on the screen and has the keyboard; a box still open long
// after (a fault) is closed by force so that the test fails instead of hanging. The guard is this
// box's own: it ends with it, never closing a later one.
Button Ejecutar(const MessageRequest &r, std::function<void(QWidget *)> accion) {
  tarsel_test::EnDialogoQue([](QWidget *) { return true; }, std::move(accion));
  QTimer guarda;
  guarda.setSingleShot(true);
  QObject::connect(&guarda, &QTimer::timeout, [] {
    if (QWidget *caja = QApplication::activeModalWidget()) caja->hide();
  });
  guarda.start(3 * tarsel_test::kPlazoVentanaMs);
  return RunMessageBox(r);
}

MessageRequest Caja(QList<Button> botones, Button defecto, int numero = 1102) {
  MessageRequest r;
  r.number = numero;
  r.helpTopic = numero;
  r.text = QStringLiteral("Nombre de Usuario Incorrecto!!!");
  r.buttons = botones;
  r.defaultButton = defecto;
  return r;
}

TEST(CajaMensaje, EscCierraComoSuBotonDeCancelar) {
  const struct {
    QList<Button> botones;
    Button defecto, esperado;
  } casos[] = {
      {{Button::Ok, Button::Help}, Button::Ok, Button::Ok},
      {{Button::Ok}, Button::Ok, Button::Ok},
      {{Button::Yes, Button::No}, Button::Yes, Button::No},
      {{Button::Yes, Button::No, Button::Help}, Button::Yes, Button::No},
      {{Button::Yes, Button::No, Button::Cancel}, Button::Yes, Button::Cancel},
      {{Button::Retry, Button::Cancel}, Button::Retry, Button::Cancel},
  };
  for (const auto &c : casos) {
    const Button b = Ejecutar(Caja(c.botones, c.defecto),
                              [](QWidget *caja) { QTest::keyClick(caja, Qt::Key_Escape); });
    EXPECT_EQ(int(b), int(c.esperado)) << "botones: " << c.botones.size();
  }
}

TEST(CajaMensaje, AyudaMuestraElTemaYVuelveALaMismaCaja) {
  QList<int> temas;
  SetMessageBoxHelp([&temas](int tema) { temas << tema; });
  bool seguiaAbierta = false, aceptarPorDefecto = false, aceptarConFoco = false;
  QWidget *primera = nullptr, *despues = nullptr;
  const Button b = Ejecutar(Caja({Button::Ok, Button::Help}, Button::Ok), [&](QWidget *caja) {
    primera = caja;
    QPushButton *ayuda = nullptr, *aceptar = nullptr;
    for (QPushButton *p : caja->findChildren<QPushButton *>()) {
      if (p->text() == QStringLiteral("Ay&uda")) ayuda = p;
      if (p->text() == QStringLiteral("Aceptar")) aceptar = p;
    }
    ASSERT_TRUE(ayuda && aceptar);
    ayuda->setFocus();
    QTest::mouseClick(ayuda, Qt::LeftButton);
    QApplication::processEvents();
    despues = QApplication::activeModalWidget();
    seguiaAbierta = caja->isVisible();
    aceptarPorDefecto = aceptar->isDefault() && !ayuda->isDefault();
    aceptarConFoco = aceptar->hasFocus();
    // Enter now answers the default button, and Esc would too.
    QTest::keyClick(caja, Qt::Key_Return);
  });
  SetMessageBoxHelp(nullptr);
  EXPECT_EQ(temas, QList<int>{1102});
  EXPECT_TRUE(seguiaAbierta);
  EXPECT_EQ(primera, despues);
  EXPECT_TRUE(aceptarPorDefecto);
  EXPECT_TRUE(aceptarConFoco);
  EXPECT_EQ(int(b), int(Button::Ok));
}

TEST(CajaMensaje, EnterRespondeElBotonPorDefecto) {
  const Button b = Ejecutar(Caja({Button::Yes, Button::No}, Button::No),
                            [](QWidget *caja) { QTest::keyClick(caja, Qt::Key_Return); });
  EXPECT_EQ(int(b), int(Button::No));
}

// Texts written with "\n\r" (or "\r\n", or "\r") between lines show as many lines as they have,
// measured against a label of the box's own font holding the same lines broken by "\n".
TEST(CajaMensaje, CadaSaltoDeLineaEsUnaSolaLinea) {
  for (const char *salto : {"\n\r", "\r\n", "\r", "\n"}) {
    const QString sep = QString::fromLatin1(salto);
    MessageRequest r = Caja({Button::Ok}, Button::Ok);
    r.text = QStringLiteral("Disculpe, cuando usted ajusta los precios") + sep + QStringLiteral("calculando") + sep +
             QStringLiteral("o igual a 100%");
    int alto = -1, esperado = 0;
    Ejecutar(r, [&](QWidget *caja) {
      auto *texto = caja->findChild<QLabel *>(QStringLiteral("TextoMensaje"));
      ASSERT_NE(texto, nullptr);
      QLabel modelo(QStringLiteral("Disculpe, cuando usted ajusta los precios\ncalculando\no igual a 100%"));
      modelo.setFont(texto->font());
      modelo.setTextFormat(Qt::PlainText);
      modelo.setWordWrap(true);
      alto = texto->heightForWidth(texto->width());
      esperado = modelo.heightForWidth(texto->width());
      // A picture for a person to look at, where TARSEL_CAPTURAS says.
      if (const QString carpeta = qEnvironmentVariable("TARSEL_CAPTURAS"); !carpeta.isEmpty() && sep == "\n\r")
        caja->grab().save(carpeta + QStringLiteral("/mensaje_saltos.png"));
      QTest::keyClick(caja, Qt::Key_Return);
    });
    EXPECT_EQ(alto, esperado) << "salto " << qPrintable(sep.toUtf8().toHex());
  }
}

}  // namespace
}  // namespace plat
