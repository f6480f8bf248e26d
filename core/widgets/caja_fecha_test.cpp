// The date box is left with one Tab (or Shift+Tab), as every other box of a window is.
#include "core/widgets/caja_fecha.h"

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fixtures.h"
#include "support/ventana_activa.h"

namespace {

// A window with a date box showing `desde` and a box after it.
class VentanaConFecha {
 public:
  explicit VentanaConFecha(const QDate &desde) : fecha(new TCajaFecha(&ventana)), otra(new QLineEdit(&ventana)) {
    auto *v = new QVBoxLayout(&ventana);
    v->addWidget(fecha);
    v->addWidget(otra);
    fecha->setDate(desde);
  }
  // Shows the window, active, with the focus in the date box and its day selected.
  bool Abrir() {
    ventana.show();
    QApplication::setActiveWindow(&ventana);
    if (!QTest::qWaitForWindowActive(&ventana)) return false;
    fecha->setFocus();
    QApplication::processEvents();
    fecha->setSelectedSection(QDateTimeEdit::DaySection);
    return fecha->hasFocus();
  }

  QWidget ventana;
  TCajaFecha *fecha;
  QLineEdit *otra;
};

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
// focus, never a date made up from what was typed (31/02 is no 29/02, nor 02/03). Until corrected
// the box shows the date as typed, the one its message names.
TEST(CajaFecha, UnDiaQueElMesNoTieneSeRechazaAlSalir) {
  // The day typed first in a month that has it, then the month: as a person corrects a date.
  const struct {
    QDate fecha;
    const char *diaYMes;  // typed from the day on
    const char *texto;    // the date typed
    bool existe;
  } casos[] = {{QDate(2024, 3, 10), "3102", "31/02/2024", false}, {QDate(2024, 3, 10), "3002", "30/02/2024", false},
               {QDate(2023, 3, 10), "2902", "29/02/2023", false}, {QDate(2024, 3, 10), "3104", "31/04/2024", false},
               {QDate(2024, 3, 10), "29022023", "29/02/2023", false},
               {QDate(2024, 3, 10), "2902", "29/02/2024", true},  {QDate(2024, 3, 10), "3101", "31/01/2024", true}};
  for (const auto &c : casos) {
    SCOPED_TRACE(c.texto);
    tarsel_test::ScriptedDialogs cajas;
    VentanaConFecha v(c.fecha);
    ASSERT_TRUE(v.Abrir());
    TCajaFecha *fecha = v.fecha;
    QLineEdit *otra = v.otra;
    QTest::keyClicks(fecha, QString::fromLatin1(c.diaYMes));
    EXPECT_EQ(fecha->text(), QString::fromLatin1(c.texto)) << "tecleada";
    QTest::keyClick(fecha, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(fecha->text(), QString::fromLatin1(c.texto)) << "al salir";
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
      // Moving about the text, and the same year typed again, change nothing of what is on show.
      QTest::keyClick(fecha, Qt::Key_Left);
      QTest::keyClick(fecha, Qt::Key_Right);
      EXPECT_EQ(fecha->text(), QString::fromLatin1(c.texto));
      fecha->setSelectedSection(QDateTimeEdit::YearSection);
      QTest::keyClicks(fecha, QString::fromLatin1(c.texto).mid(6));
      EXPECT_EQ(fecha->text(), QString::fromLatin1(c.texto));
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

// The month typed again, one that has the day on show, makes that the date: 31/02 then 03 is
// 31/03, as typed, with no word.
TEST(CajaFecha, UnMesQueTieneElDiaTecleadoLoHaceFecha) {
  tarsel_test::ScriptedDialogs cajas;
  VentanaConFecha v(QDate(2024, 3, 10));
  ASSERT_TRUE(v.Abrir());
  TCajaFecha *fecha = v.fecha;
  QTest::keyClicks(fecha, "3102");
  ASSERT_EQ(fecha->text(), QStringLiteral("31/02/2024"));
  fecha->setSelectedSection(QDateTimeEdit::MonthSection);
  QTest::keyClicks(fecha, "03");
  QTest::keyClick(fecha, Qt::Key_Tab);
  QApplication::processEvents();
  EXPECT_TRUE(cajas.shown().isEmpty());
  EXPECT_EQ(QApplication::focusWidget(), v.otra);
  EXPECT_EQ(fecha->date(), QDate(2024, 3, 31));
  EXPECT_EQ(fecha->text(), QStringLiteral("31/03/2024"));
  // A date the window sets is shown as it is.
  fecha->setSelectedSection(QDateTimeEdit::DaySection);
  fecha->setFocus();
  QTest::keyClicks(fecha, "3102");
  fecha->setDate(QDate(2024, 5, 6));
  EXPECT_EQ(fecha->text(), QStringLiteral("06/05/2024"));
}

// A day is typed whole whatever the month the box shows: the date edit took the first digit of a
// day its month lacks as the day itself (3 of 30 in February) and handed the rest to the month,
// or the month's last day for it (30 of 31 in April), dates nobody typed. Typed from the day on,
// the date is what was typed, or, when it does not exist, refused on leaving as it stands.
TEST(CajaFecha, UnDiaSeTecleaEnteroCualquieraQueSeaElMesDeLaCaja) {
  const struct {
    QDate desde;
    const char *tecleado;
    const char *texto;
    bool existe;
  } casos[] = {{QDate(2026, 2, 10), "31032026", "31/03/2026", true},  {QDate(2026, 2, 10), "30012026", "30/01/2026", true},
               {QDate(2026, 4, 10), "31052026", "31/05/2026", true},  {QDate(2026, 2, 10), "29022024", "29/02/2024", true},
               {QDate(2026, 2, 10), "05032026", "05/03/2026", true},  {QDate(2026, 2, 10), "7032026", "07/03/2026", true},
               {QDate(2026, 2, 10), "31022026", "31/02/2026", false}, {QDate(2026, 4, 10), "31042026", "31/04/2026", false},
               {QDate(2026, 2, 10), "29022026", "29/02/2026", false}, {QDate(2026, 2, 10), "352026", "03/05/2026", true},
               {QDate(2026, 3, 10), "352026", "03/05/2026", true},    {QDate(2026, 3, 10), "31042026", "31/04/2026", false}};
  for (const auto &c : casos) {
    SCOPED_TRACE(c.tecleado);
    tarsel_test::ScriptedDialogs cajas;
    VentanaConFecha v(c.desde);
    ASSERT_TRUE(v.Abrir());
    TCajaFecha *fecha = v.fecha;
    QLineEdit *otra = v.otra;
    QTest::keyClicks(fecha, QString::fromLatin1(c.tecleado));
    EXPECT_EQ(fecha->text(), QString::fromLatin1(c.texto));
    QTest::keyClick(fecha, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(fecha->text(), QString::fromLatin1(c.texto));
    if (c.existe) {
      EXPECT_TRUE(cajas.shown().isEmpty());
      EXPECT_EQ(QApplication::focusWidget(), otra);
      EXPECT_EQ(fecha->date(), QDate::fromString(QString::fromLatin1(c.texto), QStringLiteral("dd/MM/yyyy")));
    } else {
      ASSERT_EQ(cajas.shown().size(), 1);
      EXPECT_EQ(cajas.shown().first().text, QStringLiteral("'%1' no es una fecha válida").arg(QLatin1String(c.texto)));
      EXPECT_EQ(QApplication::focusWidget(), fecha);
    }
  }
  // A first digit taken back with Backspace leaves the day as it was.
  VentanaConFecha v(QDate(2026, 2, 10));
  ASSERT_TRUE(v.Abrir());
  TCajaFecha *fecha = v.fecha;
  QTest::keyClick(fecha, Qt::Key_3);
  EXPECT_EQ(fecha->text(), QStringLiteral("3/02/2026"));
  QTest::keyClick(fecha, Qt::Key_Backspace);
  EXPECT_EQ(fecha->text(), QStringLiteral("10/02/2026"));
  QTest::keyClicks(fecha, "25");
  EXPECT_EQ(fecha->date(), QDate(2026, 2, 25));
}

// What the box tells of its date is a date it shows: a day its month lacks (31, then 02) is not
// told as the month's last day it holds in its place; the day typed over it is.
TEST(CajaFecha, SoloAvisaFechasQueMuestra) {
  VentanaConFecha v(QDate(2024, 3, 10));
  ASSERT_TRUE(v.Abrir());
  std::vector<std::string> avisadas;
  QObject::connect(v.fecha, &QDateEdit::dateChanged, [&avisadas, &v](QDate d) {
    avisadas.push_back(d.toString(Qt::ISODate).toStdString() + (v.fecha->FechaExiste() ? "" : " (no existe)"));
  });
  tarsel_test::TeclasDelTeclado(QStringLiteral("31/02/2024"));
  EXPECT_EQ(v.fecha->text().toStdString(), "31/02/2024");
  EXPECT_EQ(avisadas, std::vector<std::string>{"2024-03-31"});
  v.fecha->setSelectedSection(QDateTimeEdit::DaySection);
  tarsel_test::TeclasDelTeclado(QStringLiteral("29"));
  EXPECT_EQ(avisadas, (std::vector<std::string>{"2024-03-31", "2024-02-29"}));
  // A date the window sets is told as ever.
  v.fecha->setDate(QDate(2024, 5, 6));
  EXPECT_EQ(avisadas, (std::vector<std::string>{"2024-03-31", "2024-02-29", "2024-05-06"}));
}

// A date is typed as it is written: with its "/" or without, a day or a month of one digit closed
// by its "/", a digit taken back with Backspace (at the start of a section, the "/" and the last
// digit before it), from the digits' row or the keypad, a "/" too many at the end. Every key
// stays in the box, which holds that date; Tab leaves it with the date typed. A "/" once handed
// the focus to the next box, which took the rest of the date.
TEST(CajaFecha, UnaFechaSeTecleaComoSeEscribe) {
  const struct {
    const char *tecleado;  // \b is Backspace
    bool teclado;          // from the numeric keypad
  } casos[] = {{"05/02/2024", false},       {"05022024", false},         {"5/2/2024", false},
               {"5/02/2024", false},        {"05/2/2024", false},        {"05/02/2024/", false},
               {"05/02/2023\b4", false},    {"05/03\b2/2024", false},    {"05/02\b\b02/2024", false},
               {"06\b\b05/02/2024", false}, {"5\b5/2/2024", false},      {"5\b\b05022024", false},
               {"05/02/2024", true},        {"05022024", true},          {"5/2/2024", true},
               {"05/03\b2/2023\b4", true}};
  for (const auto &c : casos) {
    SCOPED_TRACE(std::string(c.tecleado) + (c.teclado ? " (keypad)" : ""));
    tarsel_test::ScriptedDialogs cajas;
    VentanaConFecha v(QDate(2024, 3, 7));
    ASSERT_TRUE(v.Abrir());
    // Come to by Tab, as a person does: the day is selected.
    v.fecha->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), v.fecha);
    tarsel_test::TeclasDelTeclado(QString::fromLatin1(c.tecleado), c.teclado);
    EXPECT_EQ(QApplication::focusWidget(), v.fecha);
    EXPECT_EQ(v.fecha->text().toStdString(), "05/02/2024");
    EXPECT_EQ(v.otra->text().toStdString(), "");
    tarsel_test::TeclasDelTeclado(QStringLiteral("\t"));
    EXPECT_EQ(QApplication::focusWidget(), v.otra);
    EXPECT_EQ(v.fecha->date(), QDate(2024, 2, 5));
    EXPECT_EQ(v.otra->text().toStdString(), "");
    EXPECT_TRUE(cajas.shown().isEmpty());
  }
}

// A keyboard whose "/" takes a modifier (Shift+7 on a Spanish one, AltGr on others) sends the
// modifier's own press first, alone. It is no key of the date: a day of one digit still waits
// for its "/", which ends it as on any keyboard. A one-digit day once ended at the Shift and its
// "/" was then passed over: 3/4/2024 became the 4th of February of the year 0, and the month's
// last day.
TEST(CajaFecha, UnModificadorPulsadoSoloNoCambiaNada) {
  const struct {
    const char *tecleado;
    QDate fecha;
  } casos[] = {{"3/4/2024", QDate(2024, 4, 3)},
               {"03/04/2024", QDate(2024, 4, 3)},
               {"3/12/2024", QDate(2024, 12, 3)},
               {"13/4/2024", QDate(2024, 4, 13)},
               {"13/12/2024", QDate(2024, 12, 13)}};
  const struct {
    Qt::Key tecla;
    Qt::KeyboardModifiers conEl;  // what the keys that follow carry while it is held
  } modificadores[] = {{Qt::Key_Shift, Qt::ShiftModifier},
                       {Qt::Key_AltGr, Qt::GroupSwitchModifier},
                       {Qt::Key_Control, Qt::NoModifier},
                       {Qt::Key_Alt, Qt::NoModifier},
                       {Qt::Key_Meta, Qt::NoModifier}};
  for (const auto &m : modificadores) {
    for (const auto &c : casos) {
      SCOPED_TRACE(std::string(c.tecleado) + " with " + QKeySequence(m.tecla).toString().toStdString());
      tarsel_test::ScriptedDialogs cajas;
      VentanaConFecha v(QDate(2024, 3, 7));
      ASSERT_TRUE(v.Abrir());
      v.fecha->setFocus(Qt::TabFocusReason);
      ASSERT_EQ(QApplication::focusWidget(), v.fecha);
      // To the box with the keyboard, as the window gives it a key.
      auto tecla = [](QEvent::Type tipo, int clave, Qt::KeyboardModifiers con, const QString &texto = {}) {
        QKeyEvent e(tipo, clave, con, texto);
        QApplication::sendEvent(QApplication::focusWidget(), &e);
      };
      for (const char ch : std::string(c.tecleado)) {
        if (ch != '/') {
          QTest::keyClick(v.ventana.windowHandle(), static_cast<Qt::Key>(Qt::Key_0 + (ch - '0')));
          continue;
        }
        // The modifier goes down alone, the "/" comes with it held, then both come up; a
        // Control or an Alt let go before the "/", as a hand that slipped.
        tecla(QEvent::KeyPress, m.tecla, m.conEl);
        if (m.conEl == Qt::NoModifier) tecla(QEvent::KeyRelease, m.tecla, Qt::NoModifier);
        tecla(QEvent::KeyPress, Qt::Key_Slash, m.conEl, QStringLiteral("/"));
        tecla(QEvent::KeyRelease, Qt::Key_Slash, m.conEl, QStringLiteral("/"));
        if (m.conEl != Qt::NoModifier) tecla(QEvent::KeyRelease, m.tecla, Qt::NoModifier);
      }
      EXPECT_EQ(QApplication::focusWidget(), v.fecha);
      EXPECT_EQ(v.fecha->text().toStdString(), c.fecha.toString(QStringLiteral("dd/MM/yyyy")).toStdString());
      tarsel_test::TeclasDelTeclado(QStringLiteral("\t"));
      EXPECT_EQ(QApplication::focusWidget(), v.otra);
      EXPECT_EQ(v.fecha->date(), c.fecha);
      EXPECT_TRUE(cajas.shown().isEmpty());
    }
  }
}

// The window going to the back and coming forward again (another window, the window manager's
// own doing) is not leaving the box: a day of one digit still waits for its "/" or its second
// digit. It once ended there as the day alone, and the "/" after it skipped the month: 2/3/2024
// became the 3rd of February of the year 0.
TEST(CajaFecha, LaVentanaQueSeVaYVuelveNoTerminaElDia) {
  const struct {
    const char *antes, *despues;
    QDate fecha;
  } casos[] = {{"2", "/3/2024", QDate(2024, 3, 2)},
               {"1", "5/3/2024", QDate(2024, 3, 15)},
               {"05/", "3/2024", QDate(2024, 3, 5)}};
  for (const auto &c : casos) {
    SCOPED_TRACE(std::string(c.antes) + " | " + c.despues);
    tarsel_test::ScriptedDialogs cajas;
    VentanaConFecha v(QDate(2024, 4, 7));
    ASSERT_TRUE(v.Abrir());
    v.fecha->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), v.fecha);
    tarsel_test::TeclasDelTeclado(QString::fromLatin1(c.antes));
    QFocusEvent fuera(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(v.fecha, &fuera);
    QFocusEvent dentro(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(v.fecha, &dentro);
    tarsel_test::TeclasDelTeclado(QString::fromLatin1(c.despues));
    EXPECT_EQ(v.fecha->text().toStdString(), c.fecha.toString(QStringLiteral("dd/MM/yyyy")).toStdString());
    tarsel_test::TeclasDelTeclado(QStringLiteral("\t"));
    EXPECT_EQ(v.fecha->date(), c.fecha);
    EXPECT_TRUE(cajas.shown().isEmpty());
  }
}

}  // namespace
