#include "platform/screen/message_box.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>

namespace plat {
namespace {

// Runs `accion` on the box once it is on the screen; a box still open after the steps is closed
// by force so that a fault fails the test instead of hanging it.
Button Ejecutar(const MessageRequest &r, std::function<void(QWidget *)> accion) {
  QTimer::singleShot(50, [accion] {
    QWidget *caja = QApplication::activeModalWidget();
    ASSERT_NE(caja, nullptr);
    accion(caja);
  });
  QTimer::singleShot(3000, [] {
    if (QWidget *caja = QApplication::activeModalWidget()) caja->hide();
  });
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

}  // namespace
}  // namespace plat
