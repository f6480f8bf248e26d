// The date box is left with one Tab (or Shift+Tab), as every other box of a window is.
#include "core/widgets/caja_fecha.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "support/fixtures.h"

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

// A day the month does not have is refused as the box is left: the box says so once and keeps the
// focus, never a date made up from what was typed (31/02 is no 29/02, nor 02/03).
TEST(CajaFecha, UnDiaQueElMesNoTieneSeRechazaAlSalir) {
  // The day typed first in a month that has it, then the month: as a person corrects a date.
  const struct {
    QDate fecha;
    const char *diaYMes;
    const char *texto;  // the date typed
    bool existe;
  } casos[] = {{QDate(2024, 3, 10), "3102", "31/02/2024", false}, {QDate(2024, 3, 10), "3002", "30/02/2024", false},
               {QDate(2023, 3, 10), "2902", "29/02/2023", false}, {QDate(2024, 3, 10), "3104", "31/04/2024", false},
               {QDate(2024, 3, 10), "2902", "29/02/2024", true},  {QDate(2024, 3, 10), "3101", "31/01/2024", true}};
  for (const auto &c : casos) {
    SCOPED_TRACE(c.texto);
    tarsel_test::ScriptedDialogs cajas;
    QWidget ventana;
    auto *v = new QVBoxLayout(&ventana);
    auto *fecha = new TCajaFecha(&ventana);
    auto *otra = new QLineEdit(&ventana);
    v->addWidget(fecha);
    v->addWidget(otra);
    fecha->setDate(c.fecha);
    ventana.show();
    QApplication::setActiveWindow(&ventana);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&ventana));
    fecha->setFocus();
    QApplication::processEvents();
    fecha->setSelectedSection(QDateTimeEdit::DaySection);
    QTest::keyClicks(fecha, QString::fromLatin1(c.diaYMes));
    QTest::keyClick(fecha, Qt::Key_Tab);
    QApplication::processEvents();
    if (c.existe) {
      EXPECT_TRUE(cajas.shown().isEmpty());
      EXPECT_EQ(QApplication::focusWidget(), otra);
      EXPECT_EQ(fecha->date().toString(QStringLiteral("dd/MM/yyyy")), QString::fromLatin1(c.texto));
    } else {
      ASSERT_EQ(cajas.shown().size(), 1);
      EXPECT_EQ(cajas.shown().first().text, QStringLiteral("'%1' no es una fecha válida").arg(QLatin1String(c.texto)));
      EXPECT_EQ(QApplication::focusWidget(), fecha);
      // A click elsewhere is no way out either, and says it once more.
      otra->setFocus(Qt::MouseFocusReason);
      QApplication::processEvents();
      EXPECT_EQ(cajas.shown().size(), 2);
      EXPECT_EQ(QApplication::focusWidget(), fecha);
      // A day the month has, typed over it, is taken.
      fecha->setSelectedSection(QDateTimeEdit::DaySection);
      QTest::keyClicks(fecha, "28");
      QTest::keyClick(fecha, Qt::Key_Tab);
      QApplication::processEvents();
      EXPECT_EQ(cajas.shown().size(), 2);
      EXPECT_EQ(QApplication::focusWidget(), otra);
      EXPECT_EQ(fecha->date().day(), 28);
      EXPECT_EQ(fecha->date().toString(QStringLiteral("/MM/yyyy")), QString::fromLatin1(c.texto).mid(2));
    }
  }
}

}  // namespace
