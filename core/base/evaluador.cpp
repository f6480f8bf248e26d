#include "core/base/evaluador.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/excepciones.h"
#include "core/base/mensajes.h"

namespace {

// How an expression is computed, and why this way:
//
// - The text is read once, left to right, into groups: the whole text is one group and every
//   pair of parentheses another. A group is a row of operands with the operator written before
//   each. Nothing here recurses on the input and nothing rescans it, so a pasted sum with a
//   million terms is answered at once and cannot exhaust the stack.
// - A text that is not a well-formed expression (errors 2, 4 and 6) is refused before anything
//   is computed.
// - Groups are computed innermost first, left to right (in the order of their ")"); the whole
//   text last. Within a group the operators apply by priority, all of one priority before the
//   next and each priority left to right: "^"; then "*", "/", "%" and "!"; then "+", "-"; then
//   "=", "<", ">". So when several things are wrong, the error reported is the one this order
//   reaches first: "abc+1/0" is a division by zero, "xyz+abc*0" names "abc". A name is asked for
//   when an operator that uses it is applied.
// - A group's value is one operand: "0-(1-2)^2" squares -1 and gives -1.
// - A sign at the start of the text or of a group belongs to the number after it ("-2^2" is 4);
//   a sign written after another operator applies after the powers of its operand ("3*-2^2" is
//   -12, "2--3^2" is 11), except after "^", where it belongs to the exponent.
// - "!" applies to the number or group right before it only ("2*3!+1" is 13).
// - Numbers with an exponent ("1E-5") are one operand; a number too small for a double is 0,
//   one too large is an overflow.

struct ErrorEval {
  int numero;
  QString texto;
};

[[noreturn]] void Falla(int numero, const char *texto) {
  throw ErrorEval{numero, QString::fromLatin1(texto)};
}

[[noreturn]] void Invalida() { Falla(4, "Invalid Expression"); }

bool EsOperador(QChar c) {
  switch (c.unicode()) {
    case '+': case '-': case '*': case '/': case '^': case '%': case '!': case '=': case '>':
    case '<':
      return true;
    default:
      return false;
  }
}

bool EsDigito(QChar c) { return c >= '0' && c <= '9'; }

// Whether a number that does not fit a double is too small (it is then 0) rather than too
// large: its first significant digit stands below the units.
bool Diminuto(std::string_view s) {
  size_t i = 0;
  long long cifras = 0, enteras = -1, primera = -1;
  for (; i < s.size() && s[i] != 'e' && s[i] != 'E'; ++i) {
    if (s[i] == '.') {
      enteras = cifras;
      continue;
    }
    if (s[i] != '0' && primera < 0) primera = cifras;
    ++cifras;
  }
  if (enteras < 0) enteras = cifras;
  if (primera < 0) return true;
  long long exponente = 0;
  bool negativo = false;
  if (i < s.size()) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negativo = s[i++] == '-';
    for (; i < s.size(); ++i)
      if (exponente < 1000000000) exponente = exponente * 10 + (s[i] - '0');
  }
  return enteras - 1 - primera + (negativo ? -exponente : exponente) < 0;
}

// `texto` is a number as the reader found it: ASCII digits, ".", "e", "E", "+", "-".
double ConvertirNumero(QStringView texto) {
  char corto[64];
  std::string largo;
  char *a = corto;
  if (texto.size() > qsizetype(sizeof corto)) {
    largo.resize(size_t(texto.size()));
    a = largo.data();
  }
  for (qsizetype i = 0; i < texto.size(); ++i) a[i] = char(texto[i].unicode());
  const std::string_view s(a, size_t(texto.size()));
  double v = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec == std::errc() && r.ptr == s.data() + s.size()) return v;
  if (r.ec == std::errc::result_out_of_range && Diminuto(s)) return 0;
  Falla(5, "Overflow");
}

enum class Tipo : std::uint8_t { Fin, Numero, Nombre, Operador, Abre, Cierra };

struct Token {
  Tipo tipo = Tipo::Fin;
  int inicio = 0;
  int largo = 0;
};

// Reads the text one token at a time: a number (digits with an optional point and fraction,
// or a point and digits, then an optional exponent) that ends where an operand ends; otherwise
// a name up to the next operator or parenthesis.
class Lector {
 public:
  explicit Lector(const QString &t) : t_(t) {}

  Token Siguiente() {
    const int n = t_.size();
    if (i_ >= n) return {Tipo::Fin, i_, 0};
    const int inicio = i_;
    const QChar c = t_[i_];
    if (c == '(') return {Tipo::Abre, i_++, 1};
    if (c == ')') return {Tipo::Cierra, i_++, 1};
    if (EsOperador(c)) return {Tipo::Operador, i_++, 1};
    int j = i_;
    while (j < n && EsDigito(t_[j])) ++j;
    const bool conEnteros = j > i_;
    bool conDecimales = false;
    if (j < n && t_[j] == '.') {
      ++j;
      const int k = j;
      while (j < n && EsDigito(t_[j])) ++j;
      conDecimales = j > k;
    }
    if (conEnteros || conDecimales) {
      if (j < n && (t_[j] == 'e' || t_[j] == 'E')) {
        int k = j + 1;
        if (k < n && (t_[k] == '+' || t_[k] == '-')) ++k;
        if (k < n && EsDigito(t_[k])) {
          while (k < n && EsDigito(t_[k])) ++k;
          j = k;
        }
      }
      if (FinDeOperando(j)) {
        i_ = j;
        return {Tipo::Numero, inicio, j - inicio};
      }
    }
    j = i_;
    while (!FinDeOperando(j)) ++j;
    i_ = j;
    return {Tipo::Nombre, inicio, j - inicio};
  }

 private:
  bool FinDeOperando(int j) const {
    return j >= t_.size() || EsOperador(t_[j]) || t_[j] == '(' || t_[j] == ')';
  }

  const QString &t_;
  int i_ = 0;
};

// One operand of a group with the operator written before it. A group's operands are chained
// by `siguiente`, so that nothing is copied when a group closes and folding an operation into
// its left operand is unlinking the right one.
struct Celda {
  enum Clase : std::uint8_t { Valor, Nombre, Grupo };
  double valor = 0;
  int ref = 0;  // a name's start in the text (it runs to the next operator or parenthesis),
                // or a group's number
  int factoriales = 0;
  int siguiente = -1;
  Clase clase = Valor;
  bool signoPropio = false;      // "-" bound to the operand itself, before powers and "!"
  bool signoDelTermino = false;  // "-" applied after the powers of the operand
  char op = 0;                   // the operator before it; 0 for a group's first operand
};

struct Expresion {
  std::vector<Celda> celdas;
  // Each group's first operand, in the order the groups close; the whole text last. Once the
  // group is computed that operand holds its value, or a name nobody has asked for yet.
  std::vector<int> grupos;
};

// Checks the syntax and builds the groups, with an explicit stack for the open parentheses.
class Analizador {
 public:
  explicit Analizador(const QString &t) : t_(t), lector_(t) {
    // Every operand takes at least one character and is parted from the next by another.
    r_.celdas.reserve(size_t(t.size()) / 2 + 1);
  }

  Expresion Analizar() {
    for (;;) {
      const Token k = lector_.Siguiente();
      const QChar c = k.tipo == Tipo::Operador ? t_[k.inicio] : QChar();
      if (!esperaOperando_) {
        if (k.tipo == Tipo::Fin) {
          if (abiertos_.size() != 1) Falla(2, "Unbalanced parentheses");
          r_.grupos.push_back(abiertos_[0].primera);
          return std::move(r_);
        }
        // Unless the token is an implicit product's next operand, it was taken here.
        if (!TrasOperando(k, c)) {
          anterior_ = k.tipo;
          continue;
        }
      }
      Operando(k, c);
      anterior_ = k.tipo;
    }
  }

 private:
  struct Abierto {
    int primera = -1;  // its operands
    int ultima = -1;
    bool negativo = false;  // what the group itself carries as an operand of the one around it
    bool signoPropio = false;
    char op = 0;
  };

  // A token after an operand: an operator, a group's end, or the next operand of an implicit
  // product (true: it is still to be taken as an operand).
  bool TrasOperando(const Token &k, QChar c) {
    switch (k.tipo) {
      case Tipo::Operador:
        if (c == '!') {
          ++r_.celdas[abiertos_.back().ultima].factoriales;
        } else {
          op_ = char(c.unicode());
          esperaOperando_ = true;
        }
        return false;
      case Tipo::Numero:
        // "(3)2" is a product; a number after a name or a "!" is not an expression.
        if (anterior_ != Tipo::Cierra) Invalida();
        ProductoImplicito();
        return true;
      case Tipo::Abre:
        // "(2)(3)" and "2(3)" are products; "abc(2)" is not an expression.
        if (anterior_ != Tipo::Cierra && anterior_ != Tipo::Numero) Invalida();
        ProductoImplicito();
        return true;
      case Tipo::Nombre:
        Invalida();
      case Tipo::Cierra:
        // a ")" with no "(" before it
        if (abiertos_.size() == 1) Falla(2, "Unbalanced parentheses");
        CerrarGrupo(Celda());
        return false;
      case Tipo::Fin:
        break;
    }
    return false;
  }

  // A token where an operand is expected.
  void Operando(const Token &k, QChar c) {
    switch (k.tipo) {
      case Tipo::Operador:
        if (c == '+' || c == '-') {
          haySignos_ = true;
          if (c == '-') negativo_ = !negativo_;
          return;
        }
        // "*5" or "(/2)" is not an expression; "2**3", "2+*3" and "2*-*3" miss an operand.
        if (inicioDeGrupo_ && !haySignos_) Invalida();
        Falla(6, "Missing Operator");
      case Tipo::Numero: {
        Celda n;
        n.valor = ConvertirNumero(QStringView(t_).mid(k.inicio, k.largo));
        NuevaCelda(n);
        return;
      }
      case Tipo::Nombre: {
        Celda n;
        n.clase = Celda::Nombre;
        n.ref = k.inicio;
        NuevaCelda(n);
        return;
      }
      case Tipo::Abre: {
        Abierto a;
        a.negativo = negativo_;
        a.signoPropio = inicioDeGrupo_ || op_ == '^';
        a.op = op_;
        abiertos_.push_back(a);
        haySignos_ = negativo_ = false;
        inicioDeGrupo_ = true;
        op_ = 0;
        return;
      }
      case Tipo::Cierra:
        // "()" counts as 0; "(2*)" and "(-)" lack an operand.
        if (abiertos_.size() == 1) Falla(2, "Unbalanced parentheses");
        if (anterior_ != Tipo::Abre) Invalida();
        CerrarGrupo(Celda());
        return;
      case Tipo::Fin:
        Invalida();  // "2+", "-"
    }
  }

  void NuevaCelda(Celda c) {
    // At the start of a group and in an exponent a sign belongs to the operand; after any
    // other operator it applies to the operand's powers as a whole.
    if (inicioDeGrupo_ || op_ == '^')
      c.signoPropio = negativo_;
    else
      c.signoDelTermino = negativo_;
    c.op = op_;
    const int i = int(r_.celdas.size());
    r_.celdas.push_back(c);
    Abierto &g = abiertos_.back();
    if (g.ultima >= 0)
      r_.celdas[g.ultima].siguiente = i;
    else
      g.primera = i;
    g.ultima = i;
    haySignos_ = negativo_ = false;
    esperaOperando_ = inicioDeGrupo_ = false;
    op_ = 0;
  }

  // Closes the innermost group; the operand it becomes in the group around it is `c`.
  void CerrarGrupo(Celda c) {
    const Abierto a = abiertos_.back();
    abiertos_.pop_back();
    if (a.primera >= 0) {
      r_.grupos.push_back(a.primera);
      c.clase = Celda::Grupo;
      c.ref = int(r_.grupos.size()) - 1;
    }
    negativo_ = a.negativo;
    op_ = a.op;
    inicioDeGrupo_ = a.signoPropio;
    NuevaCelda(c);
  }

  void ProductoImplicito() {
    op_ = '*';
    esperaOperando_ = true;
    inicioDeGrupo_ = false;
  }

  const QString &t_;
  Lector lector_;
  Expresion r_;
  std::vector<Abierto> abiertos_ = std::vector<Abierto>(1);  // the whole text is the outermost group
  bool esperaOperando_ = true;
  bool inicioDeGrupo_ = true;
  bool haySignos_ = false;
  bool negativo_ = false;
  char op_ = 0;
  Tipo anterior_ = Tipo::Fin;
};

Expresion Analizar(const QString &t) { return Analizador(t).Analizar(); }

double Finito(double x) {
  if (!std::isfinite(x)) Falla(5, "Overflow");
  return x;
}

// Rounds halves to the even neighbour, as the original's integer rounding did.
double RedondearPar(double x) { return std::nearbyint(x); }

double Potencia(double a, double b) {
  const double n = RedondearPar(b);
  if (n == 0) return 1;
  const double m = std::fabs(n);
  double r = a;
  if (m <= 64) {
    // Repeated multiplication, as the original did, for the exponents a user types; larger
    // ones go to pow so that a long chain of powers stays quick.
    for (double i = 1; i < m; ++i) r *= a;
  } else {
    r = std::pow(a, m);
  }
  if (!std::isfinite(r)) Falla(5, "Overflow");
  if (n < 0) {
    if (a == 0) Falla(1, "Divide by Zero");
    r = Finito(1 / r);  // a power too small for a double is the inverse of an overflow
  }
  return r;
}

// |a| times every whole number from round(|a|) - 1 down to 1, with the sign of a (so 0! is
// 0). For whole numbers the products are kept in a table made with that same order of
// multiplication, so a long run of factorials costs nothing.
double Factorial(double a) {
  static const std::array<double, 171> tabla = [] {
    std::array<double, 171> t{};
    for (int n = 0; n < 171; ++n) {
      double r = n;
      for (int k = n - 1; k >= 1; --k) r *= k;
      t[n] = r;
    }
    return t;
  }();
  const double x = std::fabs(a);
  const double n = RedondearPar(x);
  double r = x;
  if (x == n && n < 171) {
    r = tabla[size_t(n)];
  } else {
    for (double k = n - 1; k >= 1; k -= 1) {
      r *= k;
      if (!std::isfinite(r)) Falla(5, "Overflow");
    }
  }
  return a < 0 ? -r : r;
}

int Prioridad(char op) {
  switch (op) {
    case '^': return 4;
    case '*': case '/': case '%': return 3;
    case '+': case '-': return 2;
    default: return 1;  // = < >
  }
}

double Operar(char op, double a, double b) {
  switch (op) {
    case '+': return Finito(a + b);
    case '-': return Finito(a - b);
    case '*': return Finito(a * b);
    case '/':
      if (b == 0) Falla(1, "Divide by Zero");
      return Finito(a / b);
    case '=': return a == b ? 1 : 0;
    case '<': return a < b ? 1 : 0;
    case '>': return a > b ? 1 : 0;
    case '^': return Potencia(a, b);
    case '%': {
      const double x = RedondearPar(a), y = RedondearPar(b);
      if (y == 0) Falla(1, "Divide by Zero");
      return std::fmod(x, y);  // exact for whole numbers, with the sign of x
    }
    default: break;
  }
  Invalida();
}

class Calculador {
 public:
  Calculador(TEval &e, const QString &texto, Expresion &x) : e_(e), t_(texto), x_(x) {}

  // Computes every group in order; answers the whole text's operand.
  Celda Todo() {
    for (const int g : x_.grupos) Reducir(g);
    return x_.celdas[x_.grupos.back()];
  }

  QString NombreDe(const Celda &c) const {
    int fin = c.ref;
    while (fin < t_.size() && !EsOperador(t_[fin]) && t_[fin] != '(' && t_[fin] != ')') ++fin;
    return t_.mid(c.ref, fin - c.ref);
  }

 private:
  // A name asked for, its own sign and its factorials applied; the term's sign is kept.
  void Resolver(Celda &c) {
    if (c.clase == Celda::Nombre) {
      c.valor = Variable(NombreDe(c));
      c.clase = Celda::Valor;
    }
    if (c.signoPropio) c.valor = -c.valor;
    c.signoPropio = false;
    for (; c.factoriales > 0; --c.factoriales) c.valor = Factorial(c.valor);
  }

  double Usar(Celda &c) {
    Resolver(c);
    if (c.signoDelTermino) c.valor = -c.valor;
    c.signoDelTermino = false;
    return c.valor;
  }

  // Leaves the group's value in its first operand.
  void Reducir(int primera) {
    std::vector<Celda> &c = x_.celdas;
    for (int i = primera; i >= 0; i = c[i].siguiente) {
      if (c[i].clase != Celda::Grupo) continue;
      const Celda &v = c[x_.grupos[c[i].ref]];
      c[i].clase = v.clase;
      c[i].valor = v.valor;
      c[i].ref = v.ref;
      c[i].signoPropio = c[i].signoPropio != v.signoPropio;
    }
    for (int prioridad = 4; prioridad >= 1; --prioridad) {
      // One pass per priority, left to right, folding each operation into its left operand.
      int w = primera;
      if (prioridad == 3 && c[w].factoriales > 0) Resolver(c[w]);
      for (int i = c[w].siguiente; i >= 0; i = c[w].siguiente) {
        if (Prioridad(c[i].op) != prioridad) {
          w = i;
          if (prioridad == 3 && c[w].factoriales > 0) Resolver(c[w]);
          continue;
        }
        if (prioridad == 4) {
          // The term's sign of the base waits until the power is done.
          Resolver(c[w]);
          c[w].valor = Operar('^', c[w].valor, Usar(c[i]));
        } else {
          const double a = Usar(c[w]);
          c[w].valor = Operar(c[i].op, a, Usar(c[i]));
        }
        c[w].siguiente = c[i].siguiente;
      }
    }
    // A lone name stays a name for whoever uses the group.
    if (c[primera].clase == Celda::Valor) Usar(c[primera]);
  }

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
  const QString &t_;
  Expresion &x_;
};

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
    Expresion x = Analizar(t);
    Calculador c(*this, t, x);
    const Celda r = c.Todo();
    if (r.clase == Celda::Valor) {
      ResultValue = r.valor;
      return;
    }
    // A lone name, perhaps signed or in parentheses: without a handler it is simply not an
    // expression.
    if (!OnGetVariable) {
      Error(4, QStringLiteral("Invalid expression"), false);
      return;
    }
    bool acepta = false;
    double v = 0;
    const QString nombre = c.NombreDe(r);
    OnGetVariable(nombre, v, acepta);
    if (!acepta) {
      Error(3, QStringLiteral("Unrecognized Variable ") + nombre);
      return;
    }
    VariableValue = v;
    ResultValue = r.signoPropio ? -v : v;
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
  throw ETarsel(TextoErrorEvaluacion(error));
}
