#pragma once
#include <QObject>
#include <QString>
#include <functional>

// The small arithmetic evaluator behind the numeric boxes and the grid cells: a user may type
// "2*3.5" where a quantity is asked. Operators by priority: "^" (4); "*", "/", "%", "!" (3);
// "+", "-" (2); "=", "<", ">" (1); equal priorities apply left to right. A sign at the start of
// the text or of a group belongs to the number after it (so -2^2 is 4); one written after
// another operator applies after the powers (so 3*-2^2 is -12), except after "^", where it
// belongs to the exponent. "!" takes the number or group right before it (2*3!+1 is 13); a
// parenthesised group is one operand; "," is a thousands separator that is dropped along with
// blanks. Any length of text is answered or refused quickly; when several things are wrong, the
// error reported is the first one met computing groups innermost first, then by priority.
//
// Error numbers (ErrorNumber / ErrorText):
//   1 "Divide by Zero"  (also a remainder by zero and zero to a negative power)
//   2 "Unbalanced parentheses"
//   3 "Unrecognized Variable <name>"
//   4 "Invalid Expression" / "Invalid expression" (a lone name the handler cannot give)
//   5 "Overflow"
//   6 "Missing Operator"
class TEval : public QObject {
  Q_OBJECT

 public:
  using TEvalEventtype = std::function<void(const QString &VarName, double &VarVal, bool &Accpt)>;
  using TEvalErrortype = std::function<void(int Errnum, const QString &Errtext)>;

  explicit TEval(QObject *owner = nullptr);

  // Evaluates Expression; afterwards ResultValue, ErrorNumber and ErrorText tell the outcome
  // and Expression holds the text without blanks and thousands separators. Never throws.
  void Calculate();

  QString Expression;
  TEvalEventtype OnGetVariable;
  TEvalErrortype OnError;

  double VariableValue = 0;
  double ResultValue = 0;
  int ErrorNumber = 0;
  bool Failed = false;
  QString ErrorText;

  // Used by the evaluation itself to report an error (sets the fields and calls OnError).
  void Error(int numero, const QString &texto, bool detiene = true);
};

// Evaluates `texto` with an evaluator of its own (no variable or error handler set; nothing is
// kept between calls): answers the value and leaves the error number in `error` (0 when it
// evaluated).
double EvaluarTexto(const QString &texto, int &error);

// The value of an expression typed into a grid cell. An evaluator error is shown in an error
// box with its Spanish text and then raised as ETarsel (already shown), so that the caller
// abandons the edit.
double EvaluarExpresion(const QString &texto);

// Spanish text of an evaluator error number, as the boxes show it.
QString TextoErrorEvaluacion(int numero);
