#pragma once
#include <QFrame>
#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <functional>

#include "core/base/formato_numerico.h"
#include "core/widgets/salida_caja.h"

class QLabel;

// Delphi-style number pattern: sections "positive;negative;zero", "0" and "#" digit places,
// "." the decimal point, "," anywhere before it for thousands separators, quoted literals.
// Rounds halves away from zero on the value's 18 significant digits.
QString FormatFloat(const QString &patron, double valor);
// The general float format: 15 significant digits, exponent form "1E-5" for small and large
// values.
QString FloatToStr(double valor);

class TRxCalculadora;

// A quantity, price or discount typed into a grid cell takes what an amount box takes: `x`, the
// value of `texto`, beyond TCustomNumEdit::kValorMaximo (or not a number) shows message 2533 and
// raises EAbort.
void ComprobarMontoCelda(const QString &texto, double x);

// The numeric edit box every quantity, price and amount is typed into. While editing it takes
// only the characters of a number or of a small expression ("2*3.5"); "," and "." both type
// the decimal point; the expression is evaluated when the value is taken; without the focus
// the value is painted with DisplayFormat.
class TCustomNumEdit : public QLineEdit, public TCajaQueSeComprueba {
  Q_OBJECT

 public:
  explicit TCustomNumEdit(QWidget *parent = nullptr);
  ~TCustomNumEdit() override;

  // Evaluates the text first. An expression that does not evaluate has already shown its
  // message; the box then keeps the focus and EAbort is raised, so that nothing goes on with a
  // made-up value.
  double Value();
  void SetValue(double v);
  // The value last taken, without evaluating the text.
  double ValorAlmacenado() const { return value_; }

  double MinValue() const { return min_; }
  void SetMinValue(double v);
  double MaxValue() const { return max_; }
  void SetMaxValue(double v);
  int DecimalPlaces() const { return decimales_; }
  void SetDecimalPlaces(int n);
  QString DisplayFormat() const;
  void SetDisplayFormat(const QString &f);
  Qt::Alignment Alignment() const { return alineacion_; }
  void SetAlignment(Qt::Alignment a);
  bool BeepOnError() const { return beep_; }
  void SetBeepOnError(bool b);
  bool CheckOnExit() const { return checkOnExit_; }
  void SetCheckOnExit(bool b) { checkOnExit_ = b; }
  bool ZeroEmpty() const { return zeroEmpty_; }
  void SetZeroEmpty(bool b);
  bool FormatOnEditing() const { return formatOnEditing_; }
  void SetFormatOnEditing(bool b);

  // Writing the text: normalised, converted (a text that is not a number raises ETarsel),
  // clamped and stored as the value.
  void setText(const QString &texto);

  virtual void RefreshEditText();
  virtual QString StandardDisplayFormat() const;
  virtual bool AcceptsKey(QChar k) const;
  virtual QString ValueDisplayText() const;
  virtual void ApplyPopupBeep() {}
  void ResetText();
  // Evaluates an expression in the text (message and EAbort when it fails), then converts and
  // clamps the text into the value.
  void EvaluateText();
  double ClampValue(double x, bool raise) const;
  // A figure the person gives the box (typed, an expression, the calculator's) as the box holds
  // it: to its decimal places, as it shows it (an amount box's 1000/3 is 333.33, never a crumb).
  double EnSusDecimales(double x) const;
  static QString NormalizeText(const QString &texto);
  // The largest value a box takes, either sign: what an amount holds to the cent.
  static constexpr double kValorMaximo = 999999999999.99;
  static bool IsNumericText(const QString &texto);
  bool Editando() const { return editando_; }
  // Whether the person changed the text (typed, pasted or took a figure from the calculator)
  // since the program last wrote the value: a box only passed through with Tab holds no figure of
  // theirs, and an owner that works other figures out of it acts only when this says so, then
  // clears it. Evaluating an expression typed does not clear it.
  bool Modificado() const { return modificado_; }
  void SetModificado(bool b) { modificado_ = b; }

  // The owner's check of the value the box is left with (a payment part: ComprobarPartePago).
  // What it raises (ETarsel) is told once, the box keeps the focus and its last good value, and
  // Salida is not sent: nothing goes on with a value the owner refuses.
  std::function<void(double)> ComprobarSalida;

  // A money box of a payment window shows every figure it may be given whole: its size hints
  // make room for CifraMasAncha.
  // Such a box shows its zero as "0.00" also while it is typed into, never an empty box.
  void SetCifraCompleta(bool b);
  bool CifraCompleta() const { return cifraCompleta_; }
  // The widest figure such a box shows, in its format and font: a total of lines at
  // kValorMaximo with their tax, thirteen digits before the point and negative, every digit the
  // font's widest.
  QString CifraMasAncha() const;
  // Where the value is painted while the box has no focus: inside its frame and margins, clear
  // of the calculator's button.
  QRect AreaValor() const;
  // The width the box needs to show `texto` whole.
  int AnchoParaTexto(const QString &texto) const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 signals:
  // The owner's exit event: the box was left with a good value.
  void Salida();

 protected:
  void keyPressEvent(QKeyEvent *e) override;
  void focusInEvent(QFocusEvent *e) override;
  void focusOutEvent(QFocusEvent *e) override;
  bool DejarPara(QWidget *destino) override;
  void paintEvent(QPaintEvent *e) override;
  bool event(QEvent *e) override;
  void CheckRangeOnExit();
  void ReformatText();
  // While a pop-up calculator is open it gets the keys; answers whether it took the key.
  virtual bool TeclaParaCalculadora(QKeyEvent *) { return false; }
  virtual bool CalculadoraAbierta() const { return false; }
  virtual double ValorCalculadora() const { return value_; }
  void PegarTexto();
  void RecuperarFoco();
  void AjustarAnchoMinimo();
  void EscribirTextoEdicion(const QString &t);
  // The edit text of a payment box's zero.
  static QString TextoCeroPago();
  // A value beyond kValorMaximo shows message 2533 and raises EAbort.
  void ComprobarMaximo(double v) const;

  double value_ = 0;
  double min_ = 0;
  double max_ = 0;
  int decimales_ = 6;
  QString displayFormat_;
  bool displayFormatPropio_ = false;
  Qt::Alignment alineacion_ = Qt::AlignRight;
  bool beep_ = true;
  bool checkOnExit_ = false;
  bool zeroEmpty_ = true;
  bool formatOnEditing_ = false;
  bool editando_ = false;
  bool reformateando_ = false;
  bool saliendo_ = false;
  bool cifraCompleta_ = false;
  bool modificado_ = false;
};

// A payment box (cash, cheque, card, retention, credit, a discount) refuses, as it is left, a
// value no drawer holds, with ComprobarPartePago's own message (2532, 2533, 2535) naming it.
void ComprobarComoPartePago(TCustomNumEdit *caja, const QString &nombre);

// The retention box of a payment refuses, as it is left, what ComprobarComoPartePago refuses and a
// retention above the total `total()` answers then (ComprobarRetencion, 2561).
void ComprobarComoRetencion(TCustomNumEdit *caja, std::function<double()> total);

// Every money box (TCustomNumEdit) of the window that is not a percent shows its widest figure
// whole (SetCifraCompleta).
void CifrasCompletas(QWidget *ventana);

// A figure a window shows and nobody types (a document's total): read-only and out of the Tab
// order. Its text is the figure as the window writes it ("1234567.89"); the box shows it with
// its thousands separators, as the money boxes do, and whole: it takes the room of the widest
// figure a total reaches up to TCustomNumEdit::kValorMaximo with its tax, in its own font.
class TCajaCifra : public QLineEdit {
  Q_OBJECT

 public:
  explicit TCajaCifra(QWidget *parent = nullptr);
  QString TextoMostrado() const;
  // Where the figure is painted: inside the frame and the margins.
  QRect AreaTexto() const;
  // The width the box needs to show `texto` whole.
  int AnchoParaTexto(const QString &texto) const;
  // Thirteen digits before the point, negative, every digit the font's widest.
  QString CifraMasAncha() const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent *e) override;
  bool event(QEvent *e) override;
};

// A plain numeric box, showing money with the currency string ("Bs 1,234.50").
class TCurrencyEdit : public TCustomNumEdit {
  Q_OBJECT

 public:
  explicit TCurrencyEdit(QWidget *parent = nullptr);
  QString StandardDisplayFormat() const override;
};

// A figure a dialog shows and the user never types: read-only, out of the Tab order, wide enough
// for a total.
TCurrencyEdit *CifraDeSoloLectura(QWidget *padre, const char *nombre, const QString &formato);

// The numeric box with a button that drops down a small calculator (Alt+Down, or F12 where a
// window asks for it). While the calculator is open the number keys go to it; Enter takes its
// value into the box and Esc closes it without a value.
class TRxCalcEdit : public TCustomNumEdit {
  Q_OBJECT

 public:
  explicit TRxCalcEdit(QWidget *parent = nullptr);
  ~TRxCalcEdit() override;
  void AbrirCalculadora();
  void CerrarCalculadora(bool tomarValor);
  bool CalculadoraAbierta() const override;
  TRxCalculadora *Calculadora() const { return calc_; }
  void ApplyPopupBeep() override;
  int ButtonWidth() const { return 20; }

 protected:
  bool TeclaParaCalculadora(QKeyEvent *e) override;
  double ValorCalculadora() const override;
  void focusOutEvent(QFocusEvent *e) override;
  void keyPressEvent(QKeyEvent *e) override;

 private:
  TRxCalculadora *calc_ = nullptr;
};

// The drop-down calculator of TRxCalcEdit: a display and the usual keys. It never takes the
// focus; the box hands it the keys typed while it is open.
class TRxCalculadora : public QFrame {
  Q_OBJECT

 public:
  explicit TRxCalculadora(QWidget *parent = nullptr);
  void Iniciar(double valor);
  // Handles one calculator character (digits, ".", operators, "=", "C", "Q", "R", "_",
  // Backspace); Enter is Tecla('\r').
  void Tecla(QChar c);
  double Valor() const { return valor_; }
  QString Pantalla() const { return texto_; }
  bool BeepOnError = true;

 signals:
  void Cerrar(bool tomarValor);

 private:
  void Mostrar();
  bool Calcular();
  QString texto_;
  double valor_ = 0;
  bool resultado_ = false;
  QLabel *pantalla_ = nullptr;
};
