// The date box is left with one Tab (or Shift+Tab), as every other box of a window is.
#include "core/widgets/caja_fecha.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

TEST(CajaFecha, UnTabSaleDeLaCajaEnCualquierSentido) {
  const struct {
    Qt::KeyboardModifiers modificador;
    int destino;  // 0 the box before, 1 the box after
  } casos[] = {{Qt::NoModifier, 1}, {Qt::ShiftModifier, 0}};
  for (const auto &c : casos) {
    QWidget ventana;
    auto *v = new QVBoxLayout(&ventana);
    // Created in the order of the tab chain: box, date, box.
    QLineEdit *cajas[2] = {new QLineEdit(&ventana), nullptr};
    auto *fecha = new TCajaFecha(&ventana);
    cajas[1] = new QLineEdit(&ventana);
    fecha->setDate(QDate(2026, 11, 30));
    v->addWidget(cajas[0]);
    v->addWidget(fecha);
    v->addWidget(cajas[1]);
    ventana.show();
    QApplication::setActiveWindow(&ventana);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&ventana));
    fecha->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(fecha->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, c.modificador);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), cajas[c.destino]) << "destino " << c.destino;
    EXPECT_EQ(fecha->date(), QDate(2026, 11, 30));
    EXPECT_EQ(fecha->displayFormat(), QStringLiteral("dd/MM/yyyy"));
  }
}

}  // namespace
