#include "core/base/evaluador.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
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

QString Repetir(const char *trozo, int veces) {
  QString r;
  const QString t = QString::fromLatin1(trozo);
  r.reserve(t.size() * veces + 1);
  for (int i = 0; i < veces; ++i) r += t;
  return r;
}

// Signs before powers, groups and factorials as operands, which of several errors is reported,
// numbers too small for a double, and texts long enough to have crashed or hung the first
// version. Every row must end with its value or its error, whatever its length.
TEST(Evaluador, SignosFactorialesOrdenDeErroresYTextosLargos) {
  struct Fila {
    QString texto;
    double valor;
    int error;
    const char *nombre = nullptr;  // the name an error 3 must report
  };
  const Fila filas[] = {
      // A sign written after another operator applies after the power; at the start it
      // belongs to the number, and after "^" to the exponent.
      {"3*-2^2", -12, 0},
      {"2--3^2", 11, 0},
      {"2+-3^2", -7, 0},
      {"0>-2^2", 1, 0},
      {"-2^2*3", 12, 0},
      {"2^-2^2", 0.0625, 0},
      {"2*-2^3^2", -128, 0},
      {"(-3^2)+1", 10, 0},
      // mended: a parenthesised group raised to a power is one operand, its value the base
      {"0-(1-2)^2", -1, 0},
      {"2*(3-5)^2", 8, 0},
      {"3*(-2)^2", 12, 0},
      {"2*-(1+2)^2", -18, 0},
      // mended: "!" takes the number or group right before it, never a product
      {"2*3!+1", 13, 0},
      {"2^3!", 64, 0},
      {"2+3!*2", 14, 0},
      {"12+7!-10", 5042, 0},
      {"(1+2)!*2", 12, 0},
      {"3!!", 720, 0},
      {"3!2", 0, 4},
      // several errors: groups first, then "^", then "*", "/", "%" and "!", then "+" and "-",
      // each left to right
      {"abc+1/0", 0, 1},
      {"xyz+abc*0", 0, 3, "abc"},
      {"abc*2+(1/0)", 0, 1},
      {"abc!+1/0", 0, 3, "abc"},
      {"1/0+abc!", 0, 1},
      {"1/0*9^999", 0, 5},
      {"(xyz)+abc^2", 0, 3, "abc"},
      // a number too small for a double is 0; too large is an overflow
      {"1E-400", 0, 0},
      {"0." + QString(400, '0') + "1", 0, 0},
      {"1E-200*1E-200", 0, 0},
      {"2+1E-99999999999", 2, 0},
      {"1E400", 0, 5},
      {"1" + QString(400, '0'), 0, 5},
      {"0.5^-2000", 0, 5},
      // long texts: an answer or an error, quickly
      {Repetir("1+", 100000) + "1", 100001, 0},
      {Repetir("1*", 100000) + "1", 1, 0},
      {Repetir("1^", 100000) + "1", 1, 0},
      {Repetir("1-", 100000) + "1", -99999, 0},
      {Repetir("2*-", 100000) + "1", 0, 5},
      {"2" + Repetir("!", 100000), 2, 0},
      {"3" + Repetir("!", 100000), 0, 5},
      {Repetir("abc+", 100000) + "abc", 0, 3, "abc"},
      {Repetir("(", 100000) + "1" + Repetir(")", 100000), 1, 0},
      {Repetir("(1+", 100000) + "1" + Repetir(")", 100000), 100001, 0},
      {Repetir("1+", 1000000) + "1", 1000001, 0},
      {Repetir("170!/", 1000000) + "1", 0, 0},
      {Repetir("1^64^", 500000) + "1", 1, 0},
  };
  for (const Fila &f : filas) {
    SCOPED_TRACE(f.texto.left(60).toStdString());
    TEval e;
    e.Expression = f.texto;
    e.Calculate();
    EXPECT_EQ(e.ErrorNumber, f.error);
    if (f.nombre) {
      EXPECT_EQ(e.ErrorText, QStringLiteral("Unrecognized Variable ") + f.nombre);
    }
    if (f.valor == 0)
      EXPECT_EQ(e.ResultValue, 0.0);
    else
      EXPECT_NEAR(e.ResultValue, f.valor, std::fabs(f.valor) * 1e-13);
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
  // Deep nesting and long chains end with an answer, never a hang or a crash.
  QString profundo = QString(5000, '(') + "1" + QString(5000, ')');
  int error = -1;
  EXPECT_EQ(EvaluarTexto(profundo, error), 1);
  EXPECT_EQ(error, 0);
  QString cadena = "1";
  for (int i = 0; i < 20000; ++i) cadena += "+1";
  EXPECT_EQ(EvaluarTexto(cadena, error), 20001);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(EvaluarTexto("1^1E18", error), 1);
  EXPECT_EQ(EvaluarTexto("0.5^1E18", error), 0);
  EXPECT_EQ(error, 0);
}

// The evaluator raises the error's text; showing it is the caller's window's business.
TEST(Evaluador, EvaluarExpresionLanzaElErrorSinMostrarlo) {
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
    try {
      EvaluarExpresion(QString::fromUtf8(c.texto));
      ADD_FAILURE() << "no error";
    } catch (const ETarsel &e) {
      EXPECT_EQ(e.Texto(), QString::fromUtf8(c.mensaje));
    }
    EXPECT_TRUE(dialogos.shown().isEmpty());
  }
  EXPECT_EQ(TextoErrorEvaluacion(9), QString::fromUtf8("Error desconocido al evaluar la expresión [9]"));
  tarsel_test::ScriptedDialogs dialogos;
  EXPECT_EQ(EvaluarExpresion("2*3.5"), 7);
  EXPECT_TRUE(dialogos.shown().isEmpty());
}

// An independent reference: recursive descent over the numbers, "+", "-", "*", "/", "%", "^",
// "!", "<", ">" and parentheses in double precision. A sign at the start of the text or of a
// group, or after "^", belongs to the number after it; after any other operator it applies
// after the powers; "!" takes the operand right before it. Errors are collected as they arise
// from operands that are themselves sound, so that when only one kind arises the evaluator
// must report that one, whatever its order of work.
class Referencia {
 public:
  explicit Referencia(const std::string &s) : s_(s) {}
  // Answers whether the text has a value; `errores` holds the error numbers that arose.
  bool Evaluar(double &v, std::set<int> &errores) {
    const Valor r = Comparacion();
    errores = errores_;
    v = r.v;
    return !r.malo && errores_.empty() && p_ == s_.size();
  }

 private:
  struct Valor {
    double v = 0;
    bool malo = false;
  };

  char Ver() const { return p_ < s_.size() ? s_[p_] : '\0'; }

  Valor Falla(int numero) {
    errores_.insert(numero);
    return {0, true};
  }
  Valor Finito(double v) { return std::isfinite(v) ? Valor{v} : Falla(5); }

  Valor Comparacion() {
    Valor a = Suma(true);
    while (Ver() == '<' || Ver() == '>') {
      const char op = s_[p_++];
      const Valor b = Suma(false);
      a = a.malo || b.malo ? Valor{0, true} : Valor{(op == '<' ? a.v < b.v : a.v > b.v) ? 1.0 : 0.0};
    }
    return a;
  }
  Valor Suma(bool inicio) {
    Valor a = Producto(inicio);
    while (Ver() == '+' || Ver() == '-') {
      const char op = s_[p_++];
      const Valor b = Producto(false);
      a = a.malo || b.malo ? Valor{0, true} : Finito(op == '+' ? a.v + b.v : a.v - b.v);
    }
    return a;
  }
  Valor Producto(bool inicio) {
    Valor a = Termino(inicio);
    while (Ver() == '*' || Ver() == '/' || Ver() == '%') {
      const char op = s_[p_++];
      const Valor b = Termino(false);
      if (a.malo || b.malo) {
        a = {0, true};
      } else if (op == '*') {
        a = Finito(a.v * b.v);
      } else if (op == '/') {
        a = b.v == 0 ? Falla(1) : Finito(a.v / b.v);
      } else {
        const double x = std::nearbyint(a.v), y = std::nearbyint(b.v);
        a = y == 0 ? Falla(1) : Valor{std::fmod(x, y)};
      }
    }
    return a;
  }
  Valor Termino(bool inicio) {
    if (!inicio && Ver() == '-') {
      ++p_;
      Valor v = Potencias(false);
      v.v = -v.v;
      return v;
    }
    return Potencias(inicio);
  }
  Valor Potencias(bool conSigno) {
    Valor a = Postfijo(conSigno);
    while (Ver() == '^') {
      ++p_;
      const Valor b = Postfijo(true);
      a = a.malo || b.malo ? Valor{0, true} : Potencia(a.v, b.v);
    }
    return a;
  }
  Valor Potencia(double a, double b) {
    const double n = std::nearbyint(b);
    if (n == 0) return {1};
    double r = a;
    for (double k = 1; k < std::fabs(n); ++k) r *= a;
    if (!std::isfinite(r)) return Falla(5);
    if (n > 0) return {r};
    if (a == 0) return Falla(1);
    return Finito(1 / r);
  }
  Valor Postfijo(bool conSigno) {
    bool negativo = false;
    if (conSigno && Ver() == '-') {
      negativo = true;
      ++p_;
    }
    Valor v = Primario();
    if (negativo) v.v = -v.v;
    while (Ver() == '!') {
      ++p_;
      if (v.malo) continue;
      const double n = std::nearbyint(std::fabs(v.v));
      double r = std::fabs(v.v);
      for (double k = n - 1; k >= 1 && std::isfinite(r); --k) r *= k;
      v = std::isfinite(r) ? Valor{v.v < 0 ? -r : r} : Falla(5);
    }
    return v;
  }
  Valor Primario() {
    if (Ver() == '(') {
      ++p_;
      const Valor v = Comparacion();
      if (Ver() == ')') ++p_;
      else errores_.insert(2);
      return v;
    }
    size_t usados = 0;
    const double v = std::stod(s_.substr(p_), &usados);
    p_ += usados;
    return {v};
  }

  std::string s_;
  size_t p_ = 0;
  std::set<int> errores_;
};

class Generador {
 public:
  explicit Generador(unsigned semilla) : r_(semilla) {}
  std::string Expresion(int profundidad) {
    std::string s = Termino(profundidad);
    const int n = Uno(0, 3);
    for (int i = 0; i < n; ++i) {
      static const char ops[] = "+-*/+-*/%^<>";
      const char op = ops[Uno(0, 19) < 16 ? Uno(0, 7) : Uno(8, 11)];
      s += op;
      if (op == '^')  // small whole exponents, sometimes negative
        s += (Uno(0, 3) == 0 ? "-" : "") + std::to_string(Uno(0, 5));
      else if (op == '%')  // mostly a divisor that does not round to 0
        s += Uno(0, 9) == 0 ? Termino(profundidad) : std::to_string(Uno(1, 9));
      else
        s += Termino(profundidad);
    }
    return s;
  }

 private:
  int Uno(int a, int b) { return std::uniform_int_distribution<int>(a, b)(r_); }
  std::string Termino(int profundidad) {
    std::string s = Uno(0, 5) == 0 ? "-" : "";
    if (profundidad > 0 && Uno(0, 2) == 0) return s + "(" + Expresion(profundidad - 1) + ")" + Factorial();
    switch (Uno(0, 5)) {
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
      case 4: return s + std::to_string(Uno(0, 12)) + Factorial();
      default: return s + std::to_string(Uno(10, 100000));
    }
  }
  std::string Factorial() { return Uno(0, 4) == 0 ? "!" : ""; }
  std::mt19937 r_;
};

TEST(Evaluador, CoincideConUnaReferenciaEnExpresionesAlAzar) {
  Generador g(20261214);
  int comparadas = 0, errores = 0;
  for (int i = 0; i < 5000; ++i) {
    const std::string s = g.Expresion(3);
    double esperado = 0;
    std::set<int> fallas;
    Referencia ref(s);
    const bool definida = ref.Evaluar(esperado, fallas);
    int error = 0;
    const double v = EvaluarTexto(QString::fromStdString(s), error);
    if (!definida) {
      EXPECT_NE(error, 0) << s;
      if (fallas.size() == 1) {
        EXPECT_EQ(error, *fallas.begin()) << s;
      }
      ++errores;
      continue;
    }
    ++comparadas;
    ASSERT_EQ(error, 0) << s;
    EXPECT_DOUBLE_EQ(v, esperado) << s;
  }
  EXPECT_GT(comparadas, 4000);
  EXPECT_GT(errores, 50);
}

}  // namespace
