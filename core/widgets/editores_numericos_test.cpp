#include "core/widgets/editores_numericos.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include "core/base/excepciones.h"
#include "tests/support/fixtures.h"

namespace {

// A window with the box under test followed by a plain edit that takes the focus on Tab.
template <class Caja>
struct Ventana {
  QWidget w;
  Caja *caja;
  QLineEdit *siguiente;
  Ventana() {
    auto *l = new QVBoxLayout(&w);
    caja = new Caja(&w);
    siguiente = new QLineEdit(&w);
    l->addWidget(caja);
    l->addWidget(siguiente);
    w.show();
    QApplication::setActiveWindow(&w);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
    caja->setFocus();
    QApplication::processEvents();
  }
  void Escribir(const QString &t) { QTest::keyClicks(caja, t); }
  void Tab() {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QApplication::processEvents();
  }
};

TEST(FormatFloat, Patrones) {
  struct C {
    const char *patron;
    double v;
    const char *esperado;
  } casos[] = {
      {",0.00", 7, "7.00"},
      {",0.00", 1234567.891, "1,234,567.89"},
      {",0.00", -1234.5, "-1,234.50"},
      {",0.00", 0.125, "0.13"},
      {",0.00", 2.675, "2.67"},
      {",0.00", -0.001, "0.00"},
      {"0.######", 7, "7"},
      {"0.######", 1.5, "1.5"},
      {"0.##", 1.235, "1.24"},
      {"0", 99.5, "100"},
      {"Bs ,0.00;-Bs ,0.00", 1234.5, "Bs 1,234.50"},
      {"Bs ,0.00;-Bs ,0.00", -3, "-Bs 3.00"},
      {"0.00;(0.00);'cero'", 0, "cero"},
      {"0.00;(0.00);'cero'", -2, "(2.00)"},
      {"", 0.5, "0.5"},
  };
  for (const C &c : casos) EXPECT_EQ(FormatFloat(c.patron, c.v), QString::fromUtf8(c.esperado)) << c.patron << " " << c.v;
  EXPECT_EQ(FloatToStr(7), "7");
  EXPECT_EQ(FloatToStr(1e-5), "1E-5");
  EXPECT_EQ(FloatToStr(1.0 / 3), "0.333333333333333");
}

TEST(NumEdit, ExpresionSeEvaluaAlSalir) {
  Ventana<TCurrencyEdit> v;
  v.caja->SetDisplayFormat(",0.00");
  v.Escribir("2*3.5");
  EXPECT_EQ(v.caja->text(), "2*3.5");
  v.Tab();
  EXPECT_TRUE(v.siguiente->hasFocus());
  EXPECT_EQ(v.caja->text(), "7");
  EXPECT_EQ(v.caja->Value(), 7);
  EXPECT_EQ(v.caja->ValueDisplayText(), "7.00");
  v.caja->grab();  // paints the display text without the focus
}

// A payment window's money box is never blank: the box that has the focus as its window opens
// reads 0.00, selected, and what is typed replaces it. Other boxes keep an empty zero while typed
// into.
TEST(NumEdit, UnaCajaDePagoMuestraSuCeroMientrasSeTeclea) {
  const QString cero = FormatFloat(QStringLiteral("0.00"), 0);
  {
    QWidget w;
    auto *l = new QVBoxLayout(&w);
    auto *caja = new TRxCalcEdit(&w);
    l->addWidget(caja);
    l->addWidget(new QLineEdit(&w));
    caja->SetCifraCompleta(true);
    // The box that has the focus as the window opens.
    caja->setFocus();
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QApplication::processEvents();
    ASSERT_TRUE(caja->hasFocus());
    EXPECT_EQ(caja->text(), cero);
    EXPECT_EQ(caja->selectedText(), cero);
    QTest::keyClicks(caja, "5");
    EXPECT_EQ(caja->text(), "5");
  }
  Ventana<TRxCalcEdit> v;
  EXPECT_EQ(v.caja->text(), "");
}

// What the owner does when the box is left may refuse (a message already shown, or one to show):
// the box says it and nothing reaches the event loop.
TEST(NumEdit, UnaSalidaRechazadaPorElDuenoNoEscapaDelEvento) {
  tarsel_test::ScriptedDialogs dialogos;
  Ventana<TCurrencyEdit> v;
  int salidas = 0;
  QObject::connect(v.caja, &TCustomNumEdit::Salida, [&salidas] {
    if (++salidas == 1) throw EAbort();
    throw ETarsel(QStringLiteral("rechazado por el dueño"));
  });
  v.Escribir("5");
  EXPECT_NO_THROW(v.Tab());
  v.caja->setFocus();
  v.Escribir("6");
  EXPECT_NO_THROW(v.Tab());
  EXPECT_EQ(salidas, 2);
  ASSERT_EQ(dialogos.shown().size(), 1);
  EXPECT_EQ(dialogos.shown()[0].text, QString::fromUtf8("rechazado por el dueño"));
}

TEST(NumEdit, ComaYPuntoSonElSeparadorDecimal) {
  Ventana<TCurrencyEdit> v;
  v.Escribir("1,5");
  EXPECT_EQ(v.caja->text(), "1.5");
  v.Tab();
  EXPECT_EQ(v.caja->Value(), 1.5);
}

TEST(NumEdit, TeclasRechazadas) {
  Ventana<TCurrencyEdit> v;
  v.caja->SetBeepOnError(false);
  // A figure's exponent is typed as it comes (leaving the box judges it); a second one is not.
  v.Escribir("1a(%^x)2eE");
  EXPECT_EQ(v.caja->text(), "12e");
  v.caja->SetDecimalPlaces(2);
  v.caja->clear();
  v.Escribir("1.234");
  EXPECT_EQ(v.caja->text(), "1.23");
  v.caja->clear();
  // Once the text holds an operator the digits are no longer counted.
  v.Escribir("1.23+0");
  QTest::keyClick(v.caja, Qt::Key_Home);
  for (int i = 0; i < 4; ++i) QTest::keyClick(v.caja, Qt::Key_Right);
  v.Escribir("4");
  EXPECT_EQ(v.caja->text(), "1.234+0");
  v.Tab();
  // What the expression gives is held, as it is shown, to the box's places.
  EXPECT_EQ(v.caja->Value(), 1.23);
}

// A figure the person gives a box, typed, worked out or taken from the calculator, is what the box
// holds and shows, to its decimal places: 1000/3 in an amount box is 333.33, never the binary
// 333.33333333333331 that would reach a money column with a crumb of a cent. Halves go away from
// zero (-1/8 at two places is -0.13); a box of six places keeps six.
TEST(NumEdit, LoQueSeDaALaCajaQuedaEnSusDecimales) {
  struct Caso {
    int decimales;
    const char *tecleado;
    double valor;
  } casos[] = {{2, "1000/3", 333.33}, {2, "2/3", 0.67}, {2, "-1/8", -0.13}, {2, "0.1+0.2", 0.3},
               {6, "1000/3", 333.333333}, {0, "7/2", 4}};
  for (const Caso &c : casos) {
    Ventana<TRxCalcEdit> v;
    v.caja->SetDecimalPlaces(c.decimales);
    v.Escribir(QString::fromLatin1(c.tecleado));
    v.Tab();
    EXPECT_EQ(v.caja->ValorAlmacenado(), c.valor) << c.tecleado;
    EXPECT_EQ(v.caja->Value(), c.valor) << c.tecleado;
  }
  Ventana<TRxCalcEdit> v;
  v.caja->SetDecimalPlaces(2);
  v.caja->SetValue(1000);
  QTest::keyClick(v.caja, Qt::Key_Down, Qt::AltModifier);
  ASSERT_TRUE(v.caja->CalculadoraAbierta());
  QTest::keyClicks(v.caja, "/3");
  QTest::keyClick(v.caja, Qt::Key_Return);
  EXPECT_EQ(v.caja->ValorAlmacenado(), 333.33);
}

TEST(NumEdit, ErrorDeExpresionRetieneElFocoYNoDaValor) {
  tarsel_test::ScriptedDialogs dialogos;
  Ventana<TCurrencyEdit> v;
  v.caja->SetValue(3);
  v.caja->SetMinValue(1);
  v.caja->selectAll();
  v.Escribir("10/0");
  v.Tab();
  QApplication::processEvents();
  ASSERT_EQ(dialogos.shown().size(), 1);
  EXPECT_EQ(dialogos.shown()[0].text, QString::fromUtf8("Error de División por cero"));
  EXPECT_TRUE(v.caja->hasFocus());
  // Reading the value says so again and refuses it: no silent MinValue reaches a save.
  EXPECT_THROW(v.caja->Value(), EAbort);
  EXPECT_EQ(dialogos.shown().size(), 2);
  EXPECT_EQ(v.caja->ValorAlmacenado(), 3);
}

TEST(NumEdit, RangoYCeroVacio) {
  TCurrencyEdit c;
  EXPECT_EQ(c.text(), "");  // ZeroEmpty is on by default
  c.SetMinValue(1);
  c.SetMaxValue(0);
  EXPECT_EQ(c.ValorAlmacenado(), 1);  // the lower bound alone
  c.SetValue(0.5);
  EXPECT_EQ(c.ValorAlmacenado(), 1);
  c.SetValue(500);
  EXPECT_EQ(c.ValorAlmacenado(), 500);
  c.SetMinValue(0);
  c.SetMaxValue(10);
  EXPECT_EQ(c.ValorAlmacenado(), 10);
  c.SetMinValue(5);
  c.SetMaxValue(-5);
  c.SetValue(100);
  EXPECT_EQ(c.ValorAlmacenado(), 100);  // both bounds set the wrong way round: no range
  c.SetMinValue(0);
  c.SetMaxValue(0);
  c.setText(" 1,234.5 ");
  EXPECT_EQ(c.ValorAlmacenado(), 1234.5);
  EXPECT_EQ(c.text(), "1234.5");
  EXPECT_THROW(c.setText("abc"), ETarsel);
  c.SetValue(0);
  EXPECT_EQ(c.text(), "");
  c.SetZeroEmpty(false);
  EXPECT_EQ(c.text(), "0");
  c.SetMinValue(1);
  c.SetMaxValue(2);
  c.SetDecimalPlaces(2);
  try {
    c.ClampValue(3, true);
    ADD_FAILURE();
  } catch (const ETarsel &e) {
    EXPECT_EQ(e.Texto(), "El valor debe estar entre 1.00 y 2.00");
  }
}

TEST(NumEdit, FormatoDeMoneda) {
  TCurrencyEdit c;
  EXPECT_EQ(c.DisplayFormat(), "Bs ,0.00;-Bs ,0.00");
  c.SetValue(-1234.5);
  EXPECT_EQ(c.ValueDisplayText(), "-Bs 1,234.50");
  TRxCalcEdit r;
  EXPECT_EQ(r.DisplayFormat(), ",0.00");
}

TEST(NumEdit, EscRestableceElTexto) {
  Ventana<TCurrencyEdit> v;
  v.caja->SetValue(4);
  v.caja->selectAll();
  v.Escribir("99");
  QTest::keyClick(v.caja, Qt::Key_Escape);
  EXPECT_EQ(v.caja->text(), "4");
  EXPECT_EQ(v.caja->selectedText(), "4");
}

TEST(NumEdit, PegarAlgoQueNoEvaluaRestauraElTexto) {
  tarsel_test::ScriptedDialogs dialogos;
  Ventana<TCurrencyEdit> v;
  v.caja->SetBeepOnError(false);
  v.Escribir("12");
  QApplication::clipboard()->setText("abc");
  v.caja->selectAll();
  QTest::keyClick(v.caja, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(v.caja->text(), "12");
  QApplication::clipboard()->setText("3*3");
  v.caja->selectAll();
  QTest::keyClick(v.caja, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(v.caja->text(), "9");
}

TEST(NumEdit, CheckOnExitConExpresionFallaYRetieneElFoco) {
  tarsel_test::ScriptedDialogs dialogos;
  Ventana<TCurrencyEdit> v;
  v.caja->SetCheckOnExit(true);
  v.Escribir("2+2");
  v.Tab();
  QApplication::processEvents();
  EXPECT_TRUE(v.caja->hasFocus());
  ASSERT_EQ(dialogos.shown().size(), 1);
  EXPECT_EQ(dialogos.shown()[0].text, "'2+2' no es un número válido");
}

TEST(NumEdit, CalculadoraDevuelveSuValor) {
  Ventana<TRxCalcEdit> v;
  v.caja->SetValue(2);
  QTest::keyClick(v.caja, Qt::Key_Down, Qt::AltModifier);
  ASSERT_TRUE(v.caja->CalculadoraAbierta());
  QTest::keyClicks(v.caja, "*4+1");
  EXPECT_EQ(v.caja->Calculadora()->Pantalla(), "2*4+1");
  QTest::keyClick(v.caja, Qt::Key_Return);
  EXPECT_FALSE(v.caja->CalculadoraAbierta());
  EXPECT_EQ(v.caja->text(), "9");
  EXPECT_EQ(v.caja->Value(), 9);
  // Esc closes it without a value.
  QTest::keyClick(v.caja, Qt::Key_Down, Qt::AltModifier);
  QTest::keyClicks(v.caja, "5");
  QTest::keyClick(v.caja, Qt::Key_Escape);
  EXPECT_FALSE(v.caja->CalculadoraAbierta());
  EXPECT_EQ(v.caja->Value(), 9);
}

}  // namespace

namespace {

// A document's total box beside buttons that take the window's width: every figure from about
// a million up to a total of lines at the largest amount with their tax shows whole, with its
// thousands separators, in the box's own font, plain and bold; its text stays the figure the
// window wrote.
TEST(CajaCifra, MuestraLaCifraEnteraConSusSeparadores) {
  const char *const cifras[][2] = {{"1234567.89", "1,234,567.89"},
                                   {"86419752.30", "86,419,752.30"},
                                   {"333333333333.33", "333,333,333,333.33"},
                                   {"999999999999.99", "999,999,999,999.99"},
                                   {"-1159999999999.99", "-1,159,999,999,999.99"},
                                   {"8888888888888.88", "8,888,888,888,888.88"}};
  for (const bool negrita : {false, true}) {
    QWidget w;
    auto *l = new QHBoxLayout(&w);
    for (int i = 0; i < 6; ++i) l->addWidget(new QLineEdit(&w), 1);
    auto *caja = new TCajaCifra(&w);
    l->addWidget(caja);
    if (negrita) {
      QFont letra = caja->font();
      letra.setBold(true);
      letra.setPointSize(letra.pointSize() + 4);
      caja->setFont(letra);
    }
    w.resize(300, 40);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    for (const auto &c : cifras) {
      SCOPED_TRACE(std::string(c[0]) + (negrita ? " bold" : ""));
      caja->setText(QString::fromLatin1(c[0]));
      QApplication::processEvents();
      EXPECT_EQ(caja->text(), QString::fromLatin1(c[0]));
      EXPECT_EQ(caja->TextoMostrado(), QString::fromLatin1(c[1]));
      EXPECT_TRUE(caja->contentsRect().contains(caja->AreaTexto()));
      EXPECT_LE(QFontMetrics(caja->font()).horizontalAdvance(caja->TextoMostrado()), caja->AreaTexto().width());
    }
  }
}

}  // namespace
