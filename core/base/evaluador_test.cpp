#include "core/base/evaluador.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "core/base/excepciones.h"
#include "tests/support/fixtures.h"

namespace {

struct Caso {
  const char *texto;
  double valor;
  int error;
};

TEST(Evaluador, TablaDeCasos) {
  const Caso casos[] = {
      // priorities, left to right, the leading sign belongs to the number
      {"2+3*4", 14, 0},
      {"2-3-4", -5, 0},
      {"2^3^2", 64, 0},
      {"-2^2", 4, 0},
      {"10/4", 2.5, 0},
      {"7%3", 1, 0},
      {"-7%3", -1, 0},
      {"2.5%1", 0, 0},
      {"3!", 6, 0},
      {"2+3!", 8, 0},
      {"3!+2", 8, 0},
      {"5!", 120, 0},
      {"0!", 0, 0},
      {"(-3)!", -6, 0},
      {"3=3", 1, 0},
      {"2<1", 0, 0},
      {"2>1", 1, 0},
      {"(2)(3)", 6, 0},
      {"(1+2)*(3+4)", 21, 0},
      {"(2+3)*1", 5, 0},
      {"(2+3)", 5, 0},
      {"2*-3", -6, 0},
      {"5--2", 7, 0},
      {"1,000+1", 1001, 0},
      {" 2 * 3.5 ", 7, 0},
      {"", 0, 0},
      {"5.", 5, 0},
      {"()", 0, 0},
      {"2^-1", 0.5, 0},
      {"2^0", 1, 0},
      {"2^1.5", 4, 0},   // the exponent is rounded to a whole number, halves to even
      {"2^2.5", 4, 0},
      {"((1-3)-(2-5))", 1, 0},
      // numbers with an exponent are one operand
      {"1E-5*2", 2e-5, 0},
      {"0.000001*2*3", 6e-6, 0},
      {"1e3+1", 1001, 0},
      {"2.5E+2/5", 50, 0},
      {"1E-5-1E-5", 0, 0},
      // implicit products beside a group
      {"2(3)", 6, 0},
      {"(3)2", 6, 0},
      // errors
      {"1/0", 0, 1},
      {"7%0", 0, 1},
      {"0^-1", 0, 1},
      {"(2", 0, 2},
      {")2(", 0, 2},
      {"2)+(3", 0, 2},
      {"abc+1", 0, 3},
      {"2**3", 0, 6},
      {"2+*3", 0, 6},
      {"abc", 0, 4},
      {"-abc", 0, 4},
      {"2+3*", 0, 4},
      {"2+", 0, 4},
      {"*5", 0, 4},
      {"(/2)", 0, 4},
      {"(2*)", 0, 4},
      {"-", 0, 4},
      {"abc(2)", 0, 4},
      {"10^400", 0, 5},
      {"1E308*10", 0, 5},
      {"1E999", 0, 5},
      {"200!", 0, 5},
      {"1.0000001^1E12", 0, 5},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.texto);
    int error = -1;
    const double v = EvaluarTexto(QString::fromUtf8(c.texto), error);
    EXPECT_EQ(error, c.error);
    if (c.valor == 0)
      EXPECT_EQ(v, 0.0);
    else
      EXPECT_NEAR(v, c.valor, std::fabs(c.valor) * 1e-13);
  }
}

TEST(Evaluador, TextosDeErrorYCampos) {
  TEval e;
  QList<QPair<int, QString>> avisos;
  e.OnError = [&](int n, const QString &t) { avisos.append({n, t}); };

  e.Expression = "abc + 1";
  e.Calculate();
  EXPECT_EQ(e.ErrorNumber, 3);
  EXPECT_EQ(e.ErrorText, "Unrecognized Variable abc");
  EXPECT_TRUE(e.Failed);
  EXPECT_EQ(e.Expression, "abc+1");  // blanks removed

  e.Expression = "abc";
  e.Calculate();
  EXPECT_EQ(e.ErrorNumber, 4);
  EXPECT_EQ(e.ErrorText, "Invalid expression");
  EXPECT_FALSE(e.Failed);  // the final conversion reports without the stop flag

  e.Expression = "1/0";
  e.Calculate();
  EXPECT_EQ(e.ErrorText, "Divide by Zero");
  EXPECT_EQ(e.ResultValue, 0);

  e.Expression = "2**3";
  e.Calculate();
  EXPECT_EQ(e.ErrorText, "Missing Operator");

  ASSERT_EQ(avisos.size(), 4);
  EXPECT_EQ(avisos[0].first, 3);
  EXPECT_EQ(avisos[3].first, 6);

  // A good evaluation clears the number but leaves the last text alone.
  e.Expression = "1+1";
  e.Calculate();
  EXPECT_EQ(e.ErrorNumber, 0);
  EXPECT_EQ(e.ResultValue, 2);
  EXPECT_EQ(e.ErrorText, "Missing Operator");
}

TEST(Evaluador, VariablesDelManejador) {
  TEval e;
  e.OnGetVariable = [](const QString &n, double &v, bool &ok) {
    ok = n.compare("precio", Qt::CaseInsensitive) == 0;
    v = 12.5;
  };
  e.Expression = "precio*2";
  e.Calculate();
  EXPECT_EQ(e.ErrorNumber, 0);
  EXPECT_EQ(e.ResultValue, 25);
  e.Expression = "(precio)";
  e.Calculate();
  EXPECT_EQ(e.ResultValue, 12.5);
  e.Expression = "costo";
  e.Calculate();
  EXPECT_EQ(e.ErrorNumber, 3);
  EXPECT_EQ(e.ErrorText, "Unrecognized Variable costo");
}

TEST(Evaluador, ExpresionesLargasTerminan) {
  // Deep nesting and long chains end with an answer or an error, never a hang or a crash.
  QString profundo = QString(5000, '(') + "1" + QString(5000, ')');
  int error = 0;
  EvaluarTexto(profundo, error);
  EXPECT_EQ(error, 4);
  QString cadena = "1";
  for (int i = 0; i < 20000; ++i) cadena += "+1";
  EXPECT_EQ(EvaluarTexto(cadena, error), 20001);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(EvaluarTexto("1^1E18", error), 1);
  EXPECT_EQ(EvaluarTexto("0.5^1E18", error), 0);
  EXPECT_EQ(error, 0);
}

TEST(Evaluador, EvaluarExpresionMuestraYPasaElError) {
  struct C {
    const char *texto;
    const char *mensaje;
  };
  const C casos[] = {{"1/0", "Error de División por cero"},
                     {"(2", "Error de Paréntesis desbalaceados"},
                     {"x+1", "Existe una variable desconocida"},
                     {"x", "Expresión inválida"},
                     {"9^999", "Número demasiado grande"},
                     {"2**2", "Error de Sintaxis"}};
  for (const C &c : casos) {
    SCOPED_TRACE(c.texto);
    tarsel_test::ScriptedDialogs dialogos;
    EXPECT_THROW(EvaluarExpresion(QString::fromUtf8(c.texto)), ETarsel);
    ASSERT_EQ(dialogos.shown().size(), 1);
    EXPECT_EQ(dialogos.shown()[0].text, QString::fromUtf8(c.mensaje));
    EXPECT_EQ(dialogos.shown()[0].icon, plat::Icon::Error);
  }
  EXPECT_EQ(TextoErrorEvaluacion(9), QString::fromUtf8("Error desconocido al evaluar la expresión [9]"));
  tarsel_test::ScriptedDialogs dialogos;
  EXPECT_EQ(EvaluarExpresion("2*3.5"), 7);
  EXPECT_TRUE(dialogos.shown().isEmpty());
}

// An independent reference: recursive descent over + - * / and parentheses in double
// precision, a sign binding to the operand that follows it.
class Referencia {
 public:
  explicit Referencia(const std::string &s) : s_(s) {}
  bool Evaluar(double &v) {
    ok_ = true;
    v = Suma();
    return ok_ && p_ == s_.size();
  }

 private:
  double Suma() {
    double v = Producto();
    while (p_ < s_.size() && (s_[p_] == '+' || s_[p_] == '-')) {
      const char op = s_[p_++];
      const double w = Producto();
      v = op == '+' ? v + w : v - w;
    }
    return v;
  }
  double Producto() {
    double v = Factor();
    while (p_ < s_.size() && (s_[p_] == '*' || s_[p_] == '/')) {
      const char op = s_[p_++];
      const double w = Factor();
      if (op == '/' && w == 0) ok_ = false;
      v = op == '*' ? v * w : (w == 0 ? 0 : v / w);
    }
    return v;
  }
  double Factor() {
    if (p_ < s_.size() && s_[p_] == '-') {
      ++p_;
      return -Factor();
    }
    if (p_ < s_.size() && s_[p_] == '(') {
      ++p_;
      const double v = Suma();
      if (p_ < s_.size() && s_[p_] == ')') ++p_; else ok_ = false;
      return v;
    }
    size_t usados = 0;
    const double v = std::stod(s_.substr(p_), &usados);
    p_ += usados;
    return v;
  }
  std::string s_;
  size_t p_ = 0;
  bool ok_ = true;
};

class Generador {
 public:
  explicit Generador(unsigned semilla) : r_(semilla) {}
  std::string Expresion(int profundidad) {
    std::string s = Termino(profundidad);
    const int n = Uno(0, 3);
    for (int i = 0; i < n; ++i) {
      static const char ops[] = "+-*/";
      s += ops[Uno(0, 3)];
      s += Termino(profundidad);
    }
    return s;
  }

 private:
  int Uno(int a, int b) { return std::uniform_int_distribution<int>(a, b)(r_); }
  std::string Termino(int profundidad) {
    std::string s = Uno(0, 5) == 0 ? "-" : "";
    if (profundidad > 0 && Uno(0, 2) == 0) return s + "(" + Expresion(profundidad - 1) + ")";
    switch (Uno(0, 4)) {
      case 0: return s + std::to_string(Uno(0, 9));
      case 1: return s + std::to_string(Uno(0, 999)) + "." + std::to_string(Uno(0, 99));
      case 2: {
        char b[32];
        std::snprintf(b, sizeof b, "%dE%d", Uno(1, 9), Uno(-7, 7));
        return s + b;
      }
      case 3: {
        char b[32];
        std::snprintf(b, sizeof b, "%d.%dE-%d", Uno(1, 9), Uno(0, 9), Uno(1, 12));
        return s + b;
      }
      default: return s + std::to_string(Uno(10, 100000));
    }
  }
  std::mt19937 r_;
};

TEST(Evaluador, CoincideConUnaReferenciaEnExpresionesAlAzar) {
  Generador g(20261214);
  int comparadas = 0;
  for (int i = 0; i < 5000; ++i) {
    const std::string s = g.Expresion(3);
    double esperado = 0;
    Referencia ref(s);
    const bool definida = ref.Evaluar(esperado) && std::isfinite(esperado);
    int error = 0;
    const double v = EvaluarTexto(QString::fromStdString(s), error);
    if (!definida) {
      EXPECT_NE(error, 0) << s;
      continue;
    }
    ++comparadas;
    ASSERT_EQ(error, 0) << s;
    EXPECT_DOUBLE_EQ(v, esperado) << s;
  }
  EXPECT_GT(comparadas, 4000);
}

}  // namespace
