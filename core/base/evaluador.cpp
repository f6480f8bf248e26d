#include "core/base/evaluador.h"

#include <QRegularExpression>
#include <cmath>
#include <memory>
#include <vector>

#include "core/base/excepciones.h"
#include "core/base/mensajes.h"

namespace {

// The evaluator reads the whole text into tokens first, so that a number written with an
// exponent ("1E-5") is one operand and never an operation, then parses it into a tree and only
// then computes. Rewriting the text in place, as the first version did, split such numbers at
// their exponent sign and could loop for ever on a leading operator.

bool EsOperador(QChar c) {
  switch (c.unicode()) {
    case '+': case '-': case '*': case '/': case '^': case '%': case '!': case '=': case '>':
    case '<':
      return true;
    default:
      return false;
  }
}

int Prioridad(QChar op) {
  switch (op.unicode()) {
    case '^': return 4;
    case '*': case '/': case '%': case '!': return 3;
    case '+': case '-': return 2;
    default: return 1;  // = < >
  }
}

enum class Tipo { Numero, Nombre, Operador, Abre, Cierra };

struct Token {
  Tipo tipo;
  QString texto;
  double valor = 0;
};

// A plain number: digits with an optional point and fraction, an optional exponent.
const QRegularExpression &PatronNumero() {
  static const QRegularExpression re(
      QStringLiteral("\\G(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][+-]?\\d+)?"));
  return re;
}

struct ErrorEval {
  int numero;
  QString texto;
};

std::vector<Token> Separar(const QString &t) {
  std::vector<Token> r;
  int i = 0;
  const int n = t.size();
  auto esFinDeOperando = [&](int j) {
    return j >= n || EsOperador(t[j]) || t[j] == '(' || t[j] == ')';
  };
  while (i < n) {
    const QChar c = t[i];
    if (c == '(') { r.push_back({Tipo::Abre, c}); ++i; continue; }
    if (c == ')') { r.push_back({Tipo::Cierra, c}); ++i; continue; }
    if (EsOperador(c)) { r.push_back({Tipo::Operador, c}); ++i; continue; }
    const auto m = PatronNumero().match(t, i);
    if (m.hasMatch() && m.capturedStart() == i && esFinDeOperando(i + m.capturedLength())) {
      Token k{Tipo::Numero, m.captured()};
      bool ok = false;
      k.valor = k.texto.toDouble(&ok);
      if (!ok || !std::isfinite(k.valor)) throw ErrorEval{5, QStringLiteral("Overflow")};
      r.push_back(k);
      i += m.capturedLength();
      continue;
    }
    int j = i;
    while (!esFinDeOperando(j)) ++j;
    r.push_back({Tipo::Nombre, t.mid(i, j - i)});
    i = j;
  }
  return r;
}

struct Nodo {
  enum Clase { Numero, Nombre, Signo, Binario, Factorial } clase = Numero;
  double valor = 0;
  QString nombre;
  QChar op;
  std::unique_ptr<Nodo> izq, der;
};
using PNodo = std::unique_ptr<Nodo>;

PNodo NuevoNodo(Nodo::Clase clase) {
  auto n = std::make_unique<Nodo>();
  n->clase = clase;
  return n;
}

class Analizador {
 public:
  explicit Analizador(std::vector<Token> t) : t_(std::move(t)) {}

  PNodo Todo() {
    PNodo e = Expresion(1);
    if (p_ < t_.size()) {
      // Only a ")" can stop an expression early: one with no "(" before it.
      throw ErrorEval{2, QStringLiteral("Unbalanced parentheses")};
    }
    return e;
  }

 private:
  static constexpr int kProfundidadMaxima = 400;

  const Token *Ver() const { return p_ < t_.size() ? &t_[p_] : nullptr; }

  [[noreturn]] static void Invalida() { throw ErrorEval{4, QStringLiteral("Invalid Expression")}; }

  PNodo Expresion(int minimo) {
    if (++profundidad_ > kProfundidadMaxima) Invalida();
    PNodo izq = Unario();
    for (;;) {
      const Token *k = Ver();
      if (!k) break;
      if (k->tipo == Tipo::Operador) {
        const QChar op = k->texto[0];
        const int pr = Prioridad(op);
        if (pr < minimo) break;
        ++p_;
        if (op == '!') {
          auto f = NuevoNodo(Nodo::Factorial);
          f->izq = std::move(izq);
          izq = std::move(f);
          continue;
        }
        const Token *sig = Ver();
        // "2+3*" or "(2+)": an operator without its right operand.
        if (!sig || sig->tipo == Tipo::Cierra) Invalida();
        if (sig->tipo == Tipo::Operador && sig->texto != "+" && sig->texto != "-")
          throw ErrorEval{6, QStringLiteral("Missing Operator")};
        izq = Binario(op, std::move(izq), Expresion(pr + 1));
        continue;
      }
      if (k->tipo == Tipo::Cierra) break;
      // Two operands side by side: "(2)(3)", "(2)3" and "2(3)" are products; a name beside
      // anything is not an expression.
      const bool izqCierra = p_ > 0 && t_[p_ - 1].tipo == Tipo::Cierra;
      const bool izqNumero = p_ > 0 && t_[p_ - 1].tipo == Tipo::Numero;
      const bool producto = (izqCierra && (k->tipo == Tipo::Abre || k->tipo == Tipo::Numero)) ||
                            (izqNumero && k->tipo == Tipo::Abre);
      if (!producto) Invalida();
      if (Prioridad('*') < minimo) break;
      izq = Binario('*', std::move(izq), Expresion(Prioridad('*') + 1));
    }
    --profundidad_;
    return izq;
  }

  static PNodo Binario(QChar op, PNodo a, PNodo b) {
    auto n = NuevoNodo(Nodo::Binario);
    n->op = op;
    n->izq = std::move(a);
    n->der = std::move(b);
    return n;
  }

  // A sign before an operand belongs to it, ahead of every operator.
  PNodo Unario() {
    const Token *k = Ver();
    if (!k) Invalida();
    if (k->tipo == Tipo::Operador) {
      if (k->texto != "+" && k->texto != "-") Invalida();  // "*5", "(/2)"
      bool negativo = false;
      while ((k = Ver()) && k->tipo == Tipo::Operador && (k->texto == "+" || k->texto == "-")) {
        if (k->texto == "-") negativo = !negativo;
        ++p_;
      }
      if (!Ver()) Invalida();
      if (Ver()->tipo == Tipo::Operador) throw ErrorEval{6, QStringLiteral("Missing Operator")};
      PNodo x = Primario();
      if (!negativo) return x;
      auto s = NuevoNodo(Nodo::Signo);
      s->izq = std::move(x);
      return s;
    }
    return Primario();
  }

  PNodo Primario() {
    const Token *k = Ver();
    if (!k) Invalida();
    switch (k->tipo) {
      case Tipo::Numero: {
        ++p_;
        auto n = NuevoNodo(Nodo::Numero);
        n->valor = k->valor;
        return n;
      }
      case Tipo::Nombre: {
        ++p_;
        auto n = NuevoNodo(Nodo::Nombre);
        n->nombre = k->texto;
        return n;
      }
      case Tipo::Abre: {
        ++p_;
        if (Ver() && Ver()->tipo == Tipo::Cierra) {  // "()" counts as 0
          ++p_;
          return NuevoNodo(Nodo::Numero);
        }
        PNodo e = Expresion(1);
        if (!Ver() || Ver()->tipo != Tipo::Cierra)
          throw ErrorEval{2, QStringLiteral("Unbalanced parentheses")};
        ++p_;
        return e;
      }
      case Tipo::Cierra:
        throw ErrorEval{2, QStringLiteral("Unbalanced parentheses")};
      case Tipo::Operador:
        break;
    }
    Invalida();
  }

  std::vector<Token> t_;
  size_t p_ = 0;
  int profundidad_ = 0;
};

double Finito(double x) {
  if (!std::isfinite(x)) throw ErrorEval{5, QStringLiteral("Overflow")};
  return x;
}

// Rounds halves to the even neighbour, as the original's integer rounding did.
double RedondearPar(double x) { return std::nearbyint(x); }

double Potencia(double a, double b) {
  const double n = RedondearPar(b);
  if (n == 0) return 1;
  const double m = std::fabs(n);
  double r = a;
  if (m <= 4096) {
    // Repeated multiplication, as the original did, for the exponents a user types.
    for (double i = 1; i < m; ++i) {
      r *= a;
      if (!std::isfinite(r)) throw ErrorEval{5, QStringLiteral("Overflow")};
    }
  } else {
    r = std::pow(a, m);
    if (!std::isfinite(r)) throw ErrorEval{5, QStringLiteral("Overflow")};
  }
  if (n < 0) {
    if (r == 0) throw ErrorEval{1, QStringLiteral("Divide by Zero")};
    r = Finito(1 / r);
  }
  return r;
}

double Factorial(double a) {
  double r = std::fabs(a);
  const double n = RedondearPar(std::fabs(a));
  for (double k = n - 1; k >= 1; k -= 1) {
    r *= k;
    if (!std::isfinite(r)) throw ErrorEval{5, QStringLiteral("Overflow")};
  }
  return a < 0 ? -r : r;
}

class Calculador {
 public:
  explicit Calculador(TEval &e) : e_(e) {}

  double Valor(const Nodo &n) {
    switch (n.clase) {
      case Nodo::Numero: return n.valor;
      case Nodo::Nombre: return Variable(n.nombre);
      case Nodo::Signo: return -Valor(*n.izq);
      case Nodo::Factorial: return Factorial(Valor(*n.izq));
      case Nodo::Binario: break;
    }
    const double a = Valor(*n.izq);
    const double b = Valor(*n.der);
    switch (n.op.unicode()) {
      case '+': return Finito(a + b);
      case '-': return Finito(a - b);
      case '*': return Finito(a * b);
      case '/':
        if (b == 0) throw ErrorEval{1, QStringLiteral("Divide by Zero")};
        return Finito(a / b);
      case '=': return a == b ? 1 : 0;
      case '<': return a < b ? 1 : 0;
      case '>': return a > b ? 1 : 0;
      case '^': return Potencia(a, b);
      case '%': {
        const double x = RedondearPar(a), y = RedondearPar(b);
        if (y == 0) throw ErrorEval{1, QStringLiteral("Divide by Zero")};
        return std::fmod(x, y);  // exact for whole numbers, with the sign of x
      }
      default: break;
    }
    throw ErrorEval{4, QStringLiteral("Invalid Expression")};
  }

 private:
  double Variable(const QString &nombre) {
    bool acepta = false;
    double v = 0;
    if (e_.OnGetVariable) e_.OnGetVariable(nombre, v, acepta);
    if (!acepta) throw ErrorEval{3, QStringLiteral("Unrecognized Variable ") + nombre};
    e_.VariableValue = v;
    // An operand taken from the handler went through the text at 15 significant digits.
    return QString::number(v, 'g', 15).toDouble();
  }

  TEval &e_;
};

// The expression is one name, possibly signed or in parentheses.
const Nodo *NombreSolo(const Nodo &n, bool &negativo) {
  if (n.clase == Nodo::Nombre) return &n;
  if (n.clase == Nodo::Signo) {
    negativo = !negativo;
    return NombreSolo(*n.izq, negativo);
  }
  return nullptr;
}

}  // namespace

TEval::TEval(QObject *owner) : QObject(owner) {}

void TEval::Error(int numero, const QString &texto, bool detiene) {
  ErrorNumber = numero;
  ErrorText = texto;
  ResultValue = 0;
  if (detiene) Failed = true;
  if (OnError) OnError(numero, texto);
}

void TEval::Calculate() {
  QString t;
  t.reserve(Expression.size());
  for (QChar c : Expression)
    if (!c.isSpace() && c != ',') t.append(c);
  Expression = t;
  Failed = false;
  ResultValue = 0;
  ErrorNumber = 0;
  if (t.count('(') != t.count(')')) {
    Error(2, QStringLiteral("Unbalanced parentheses"));
    return;
  }
  if (t.isEmpty()) return;
  if (t.endsWith('.')) t.chop(1);
  try {
    Analizador a(Separar(t));
    const PNodo raiz = a.Todo();
    bool negativo = false;
    if (const Nodo *nombre = NombreSolo(*raiz, negativo)) {
      // A lone name: without a handler it is simply not an expression.
      if (!OnGetVariable) {
        Error(4, QStringLiteral("Invalid expression"), false);
        return;
      }
      bool acepta = false;
      double v = 0;
      OnGetVariable(nombre->nombre, v, acepta);
      if (!acepta) {
        Error(3, QStringLiteral("Unrecognized Variable ") + nombre->nombre);
        return;
      }
      VariableValue = v;
      ResultValue = negativo ? -v : v;
      return;
    }
    Calculador c(*this);
    ResultValue = c.Valor(*raiz);
  } catch (const ErrorEval &e) {
    Error(e.numero, e.texto);
  }
}

double EvaluarTexto(const QString &texto, int &error) {
  // One evaluator per call: an evaluation started while another runs cannot overwrite it.
  TEval eval;
  eval.Expression = texto;
  eval.Calculate();
  error = eval.ErrorNumber;
  return eval.ResultValue;
}

QString TextoErrorEvaluacion(int numero) {
  switch (numero) {
    case 1: return QStringLiteral("Error de División por cero");
    case 2: return QStringLiteral("Error de Paréntesis desbalaceados");
    case 3: return QStringLiteral("Existe una variable desconocida");
    case 4: return QStringLiteral("Expresión inválida");
    case 5: return QStringLiteral("Número demasiado grande");
    case 6: return QStringLiteral("Error de Sintaxis");
    default:
      return QStringLiteral("Error desconocido al evaluar la expresión [%1]").arg(numero);
  }
}

double EvaluarExpresion(const QString &texto) {
  int error = 0;
  const double v = EvaluarTexto(texto, error);
  if (error == 0) return v;
  const QString mensaje = TextoErrorEvaluacion(error);
  MostrarError(mensaje);
  throw ETarsel(mensaje);
}
