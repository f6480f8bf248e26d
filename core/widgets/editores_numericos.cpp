#include "core/widgets/editores_numericos.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/base/evaluador.h"
#include "core/base/excepciones.h"
#include "core/base/formato_numerico.h"
#include "core/base/mensajes.h"
#include "core/base/numeros.h"
#include "core/base/pagos.h"
#include "core/widgets/cajas.h"
#include "core/widgets/salida_caja.h"

namespace {

// The program's separators, and the currency string "Bs " before the amount with two decimals.
const QChar kDecimal = SeparadorDecimal();
const QChar kMiles = SeparadorMiles();
const QString kMoneda = QStringLiteral("Bs ");
constexpr int kFormatoMoneda = 0;
constexpr int kDecimalesMoneda = 2;

bool TieneOperador(const QString &t) {
  for (QChar c : t)
    if (c == '*' || c == '+' || c == '-' || c == '/') return true;
  return false;
}

// |v| rounded to `decimales` places, halves away from zero on its 18 significant digits.
// Answers the digits of the whole part and of the fraction.
void Redondear(double v, int decimales, QString &entero, QString &fraccion) {
  const QString e = QString::number(std::fabs(v), 'e', 17);  // d.ddddddddddddddddde+XX
  const int pe = e.indexOf('e');
  QString digitos = e.left(pe).remove('.');
  int exponente = e.mid(pe + 1).toInt();  // the point goes after digit exponente+1
  // Digits kept: the whole part (exponente + 1 of them) and the decimals.
  int guardar = exponente + 1 + decimales;
  if (guardar < 0) {
    entero = "0";
    fraccion = QString(decimales, '0');
    return;
  }
  while (digitos.size() < guardar + 1) digitos.append('0');
  QString kept = digitos.left(guardar);
  const bool arriba = digitos[guardar] >= '5';
  if (arriba) {
    int i = kept.size() - 1;
    for (; i >= 0; --i) {
      if (kept[i] == '9') {
        kept[i] = '0';
      } else {
        kept[i] = QChar(kept[i].unicode() + 1);
        break;
      }
    }
    if (i < 0) {
      kept.prepend('1');
      ++exponente;
    }
  }
  const int nEntero = exponente + 1;
  if (nEntero <= 0) {
    entero = "0";
    fraccion = QString(-nEntero, '0') + kept;
  } else {
    entero = kept.left(nEntero);
    fraccion = kept.mid(nEntero);
  }
  fraccion = fraccion.left(decimales);
  while (fraccion.size() < decimales) fraccion.append('0');
  while (entero.size() > 1 && entero[0] == '0') entero.remove(0, 1);
}

QStringList Secciones(const QString &patron) {
  QStringList r;
  QString actual;
  QChar comilla;
  for (QChar c : patron) {
    if (!comilla.isNull()) {
      if (c == comilla) comilla = QChar();
      actual.append(c);
    } else if (c == '\'' || c == '"') {
      comilla = c;
      actual.append(c);
    } else if (c == ';') {
      r.append(actual);
      actual.clear();
    } else {
      actual.append(c);
    }
  }
  r.append(actual);
  return r;
}

QString AplicarSeccion(const QString &seccion, double v, bool conSigno) {
  // First pass: the shape of the number.
  int ceros = 0, decMin = 0, decMax = 0;
  bool punto = false, miles = false;
  int primero = -1, ultimo = -1;
  QChar comilla;
  for (int i = 0; i < seccion.size(); ++i) {
    const QChar c = seccion[i];
    if (!comilla.isNull()) {
      if (c == comilla) comilla = QChar();
      continue;
    }
    if (c == '\'' || c == '"') { comilla = c; continue; }
    if (c == '0' || c == '#') {
      if (primero < 0) primero = i;
      ultimo = i;
      if (punto) {
        ++decMax;
        if (c == '0') decMin = decMax;
      } else if (c == '0') {
        ++ceros;
      }
    } else if (c == '.' && !punto) {
      punto = true;
      if (primero < 0) primero = i;
      ultimo = i;
    } else if (c == ',' && !punto && primero >= 0) {
      miles = true;
      ultimo = i;
    } else if (c == ',' && primero < 0) {
      miles = true;
    }
  }
  QString entero, fraccion;
  Redondear(v, decMax, entero, fraccion);
  while (fraccion.size() > decMin && fraccion.endsWith('0')) fraccion.chop(1);
  if (entero == "0" && ceros == 0) entero.clear();
  while (entero.size() < ceros) entero.prepend('0');
  if (miles)
    for (int i = entero.size() - 3; i > 0; i -= 3) entero.insert(i, kMiles);
  QString numero = entero;
  if (!fraccion.isEmpty()) numero += kDecimal + fraccion;
  if (numero.isEmpty()) numero = "0";
  const bool esCero = entero.remove(kMiles).toLongLong() == 0 && fraccion.count('0') == fraccion.size();
  if (conSigno && !esCero) numero.prepend('-');

  // Second pass: literals around the number.
  QString r;
  bool puesto = false;
  comilla = QChar();
  for (int i = 0; i < seccion.size(); ++i) {
    const QChar c = seccion[i];
    if (!comilla.isNull()) {
      if (c == comilla) comilla = QChar(); else r.append(c);
      continue;
    }
    if (c == '\'' || c == '"') { comilla = c; continue; }
    if (primero >= 0 && i >= primero && i <= ultimo) {
      if (!puesto) { r += numero; puesto = true; }
      continue;
    }
    if (c == ',' ) continue;
    r.append(c);
  }
  return r;
}

}  // namespace

QString FormatFloat(const QString &patron, double valor) {
  if (patron.isEmpty()) return FloatToStr(valor);
  const QStringList s = Secciones(patron);
  if (valor < 0 && s.size() > 1 && !s[1].isEmpty()) return AplicarSeccion(s[1], -valor, false);
  if (valor == 0 && s.size() > 2 && !s[2].isEmpty()) return AplicarSeccion(s[2], 0, false);
  return AplicarSeccion(s[0], std::fabs(valor), valor < 0);
}

void ComprobarMontoCelda(const QString &texto, double x) {
  if (std::isfinite(x) && std::fabs(x) <= TCustomNumEdit::kValorMaximo) return;
  MostrarMensajeFmt(2533, {texto.trimmed(), MontoConMiles(TCustomNumEdit::kValorMaximo)});
  throw EAbort();
}

QString FloatToStr(double valor) {
  QString t = QString::number(valor, 'g', 15);
  const int e = t.indexOf('e');
  if (e >= 0) {
    QString exp = t.mid(e + 1);
    const bool neg = exp.startsWith('-');
    exp.remove(0, 1);
    while (exp.size() > 1 && exp[0] == '0') exp.remove(0, 1);
    t = t.left(e) + (neg ? "E-" : "E") + exp;
  }
  return t;
}

// ---------------------------------------------------------------------------------------------

TCustomNumEdit::TCustomNumEdit(QWidget *parent) : QLineEdit(parent) {
  TSalidaCaja::VigilarPestanas();
  setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  connect(this, &QLineEdit::textEdited, this, [this] {
    modificado_ = true;
    ReformatText();
  });
  RefreshEditText();
}

TCustomNumEdit::~TCustomNumEdit() = default;

double TCustomNumEdit::Value() {
  try {
    EvaluateText();
  } catch (const EAbort &) {
    RecuperarFoco();
    throw;
  } catch (const ETarsel &e) {
    // The text is not a number at all: say so once and refuse the value.
    MostrarError(e.Texto());
    RecuperarFoco();
    throw EAbort();
  }
  return value_;
}

void TCustomNumEdit::SetValue(double v) {
  const double x = ClampValue(v, false);
  if (x != value_) {
    value_ = x;
    RefreshEditText();
    update();
  }
}

void TCustomNumEdit::SetMinValue(double v) {
  if (v == min_) return;
  min_ = v;
  SetValue(value_);
}

void TCustomNumEdit::SetMaxValue(double v) {
  if (v == max_) return;
  max_ = v;
  SetValue(value_);
}

void TCustomNumEdit::SetDecimalPlaces(int n) {
  decimales_ = qMax(0, n);
  RefreshEditText();
  update();
}

QString TCustomNumEdit::DisplayFormat() const {
  return displayFormatPropio_ ? displayFormat_ : StandardDisplayFormat();
}

void TCustomNumEdit::SetDisplayFormat(const QString &f) {
  displayFormat_ = f;
  displayFormatPropio_ = true;
  RefreshEditText();
  update();
}

void TCustomNumEdit::SetAlignment(Qt::Alignment a) {
  alineacion_ = a;
  if (formatOnEditing_) setAlignment(a | Qt::AlignVCenter);
  update();
}

void TCustomNumEdit::SetBeepOnError(bool b) {
  beep_ = b;
  ApplyPopupBeep();
}

void TCustomNumEdit::SetZeroEmpty(bool b) {
  zeroEmpty_ = b;
  RefreshEditText();
  update();
}

void TCustomNumEdit::SetFormatOnEditing(bool b) {
  if (b == formatOnEditing_) return;
  formatOnEditing_ = b;
  setAlignment((b ? alineacion_ : Qt::Alignment(Qt::AlignLeft)) | Qt::AlignVCenter);
  if (editando_) {
    if (b) {
      ReformatText();
    } else {
      EvaluateText();
      RefreshEditText();
    }
  }
}

void TCustomNumEdit::setText(const QString &texto) {
  double v = 0;
  const QString n = NormalizeText(texto);
  if (!TextoANumero(n, v))
    throw ETarsel(QStringLiteral("'%1' no es un número válido").arg(texto));
  value_ = ClampValue(v, false);
  RefreshEditText();
  update();
}

void TCustomNumEdit::EscribirTextoEdicion(const QString &t) {
  const bool antes = reformateando_;
  reformateando_ = true;
  QLineEdit::setText(t);
  reformateando_ = antes;
}

void TCustomNumEdit::RefreshEditText() {
  // The program writes the value: what the box shows now is no longer what the person typed.
  modificado_ = false;
  if (value_ == 0 && zeroEmpty_) {
    // A payment window's money box is never blank: its zero reads as every figure of it does,
    // selected while the box is typed into, so that what is typed replaces it.
    EscribirTextoEdicion(cifraCompleta_ ? TextoCeroPago() : QString());
    if (cifraCompleta_ && hasFocus()) selectAll();
    return;
  }
  if (cifraCompleta_) {
    // So does a figure the program gives it (the rest it proposes), whole with its separators,
    // never the stored double's digits; selected while the box is typed into.
    EscribirTextoEdicion(FormatFloat(DisplayFormat(), value_));
    if (hasFocus()) selectAll();
    return;
  }
  QString patron = "0";
  if (decimales_ > 0) patron += "." + QString(decimales_, '#');
  EscribirTextoEdicion(FormatFloat(patron, value_));
}

QString TCustomNumEdit::StandardDisplayFormat() const { return QStringLiteral(",0.00"); }

bool TCustomNumEdit::IsNumericText(const QString &texto) {
  if (TieneOperador(texto)) return true;
  for (QChar c : texto)
    if (!c.isDigit() && c != 'E' && c != 'e' && c != kDecimal) return false;
  double v = 0;
  return TextoANumero(texto.left(63), v);
}

bool TCustomNumEdit::AcceptsKey(QChar k) const {
  QString t = text();
  if (hasSelectedText())
    t.replace(selectionStart(), selectedText().size(), k);
  else
    t.insert(cursorPosition(), k);
  for (QChar c : t) {
    const bool ok = (c >= '0' && c <= '9') || c == 'E' || c == 'e' || c == kDecimal || c == '*' ||
                    c == '+' || c == '-' || c == '/';
    if (!ok) return false;
  }
  if (TieneOperador(t)) return true;
  t = NormalizeText(t);
  const int p = t.indexOf(kDecimal);
  if (p >= 0) {
    int fin = t.size();
    for (int i = p + 1; i < t.size(); ++i)
      if (t[i] == 'E' || t[i] == 'e') { fin = i; break; }
    if (fin - p - 1 > decimales_) return false;
  }
  // A figure on its way: an exponent still without its digits, or one no double holds, is typed
  // as it comes; leaving the box says what is wrong with it, never a character dropped in silence.
  if (IsNumericText(t)) return true;
  static const QRegularExpression cifra(QStringLiteral("^[+-]?[0-9]*(\\.[0-9]*)?[eE][+-]?[0-9]*$"));
  return cifra.match(QString(t).replace(kDecimal, QLatin1Char('.'))).hasMatch();
}

QString TCustomNumEdit::ValueDisplayText() const {
  const double v = CalculadoraAbierta() ? ValorCalculadora() : value_;
  const QString f = DisplayFormat();
  return f.isEmpty() ? FloatToStr(v) : FormatFloat(f, v);
}

void TCustomNumEdit::ResetText() {
  RefreshEditText();
  selectAll();
}

QString TCustomNumEdit::NormalizeText(const QString &texto) {
  QString t = texto.trimmed();
  if (kMiles != kDecimal) t.remove(kMiles);
  if (t.isEmpty()) t = "0";
  else if (t == "-") t = "-0";
  return t;
}

double TCustomNumEdit::ClampValue(double x, bool raise) const {
  double r = x;
  if (max_ > min_) {
    if (x < min_) r = min_;
    else if (x > max_) r = max_;
  } else if (max_ < min_) {
    if (max_ == 0) {
      if (x < min_) r = min_;
    } else if (min_ == 0) {
      if (x > max_) r = max_;
    }
  }
  if (raise && r != x)
    throw ETarsel(QStringLiteral("El valor debe estar entre %1 y %2")
                      .arg(CifraFijaConMiles(min_, decimales_), CifraFijaConMiles(max_, decimales_)));
  return r;
}

void TCustomNumEdit::EvaluateText() {
  const QString t = text();
  for (QChar c : t) {
    if (c == '*' || c == '+' || c == '-' || c == '/' || c == 'E' || c == 'e') {
      int error = 0;
      const double v = EvaluarTexto(t, error);
      if (error != 0) {
        MostrarError(TextoErrorEvaluacion(error));
        throw EAbort();
      }
      ComprobarMaximo(v);
      EscribirTextoEdicion(FloatToStr(EnSusDecimales(v)));
      value_ = EnSusDecimales(v);
      break;
    }
  }
  double v = 0;
  const QString n = NormalizeText(text());
  if (!TextoANumero(n, v))
    throw ETarsel(QStringLiteral("'%1' no es un número válido").arg(text()));
  ComprobarMaximo(v);
  value_ = ClampValue(EnSusDecimales(v), false);
}

double TCustomNumEdit::EnSusDecimales(double x) const {
  if (!std::isfinite(x)) return x;
  // The figure the box writes (RefreshEditText; FormatFloat rounds halves away from zero), read back.
  QString patron = QStringLiteral("0");
  if (decimales_ > 0) patron += QLatin1Char('.') + QString(decimales_, QLatin1Char('#'));
  double r = x;
  return TextoANumero(FormatFloat(patron, x), r) ? r : x;
}

void TCustomNumEdit::ComprobarMaximo(double v) const {
  // Beyond this a double no longer keeps the cents of an amount.
  if (std::fabs(v) <= kValorMaximo) return;
  MostrarMensajeFmt(2533, {text().trimmed(), MontoConMiles(kValorMaximo)});
  throw EAbort();
}

void TCustomNumEdit::CheckRangeOnExit() {
  if (!checkOnExit_) return;
  double v = 0;
  const QString n = NormalizeText(text());
  if (!TextoANumero(n, v))
    throw ETarsel(QStringLiteral("'%1' no es un número válido").arg(text()));
  value_ = ClampValue(EnSusDecimales(v), true);
}

void TCustomNumEdit::ReformatText() {
  if (!formatOnEditing_ || !hasFocus() || reformateando_) return;
  QString t = text();
  if (t.isEmpty() || t == "-") return;
  const int desdeFin = t.size() - cursorPosition();
  t = NormalizeText(t);
  if (DisplayFormat().contains(',')) {
    int inicio = (t.startsWith('-') || t.startsWith('+')) ? 1 : 0;
    int fin = t.indexOf(kDecimal);
    if (fin < 0) fin = t.indexOf(QRegularExpression("[eE]"));
    if (fin < 0) fin = t.size();
    for (int i = fin - 3; i > inicio; i -= 3) t.insert(i, kMiles);
  }
  EscribirTextoEdicion(t);
  setCursorPosition(qMax(0, t.size() - desdeFin));
}

void TCustomNumEdit::RecuperarFoco() {
  selectAll();
  if (isVisible() && isEnabled() && !hasFocus())
    QTimer::singleShot(0, this, [p = QPointer<TCustomNumEdit>(this)] {
      if (p) p->setFocus(Qt::OtherFocusReason);
    });
}

void TCustomNumEdit::keyPressEvent(QKeyEvent *e) {
  if (CalculadoraAbierta() && TeclaParaCalculadora(e)) return;
  if (e->matches(QKeySequence::Paste)) {
    if (!isReadOnly()) PegarTexto();
    return;
  }
  const QString s = e->text();
  if (s.size() == 1 && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
    QChar c = s[0];
    if (c == ',' || c == '.') c = kDecimal;
    if (c.unicode() < 32) {
      if (c.unicode() == 27) {
        ResetText();
        e->ignore();  // the window may still close on Esc
        return;
      }
      QLineEdit::keyPressEvent(e);
      return;
    }
    if (isReadOnly()) {
      // A read-only box only shows its value.
    } else if (AcceptsKey(c)) {
      insert(QString(c));
    } else if (beep_) {
      QApplication::beep();
    }
    e->accept();
    return;
  }
  QLineEdit::keyPressEvent(e);
}

void TCustomNumEdit::PegarTexto() {
  const QString antes = text();
  try {
    paste();
    EvaluateText();
  } catch (const std::exception &) {
    EscribirTextoEdicion(antes);
    selectAll();
    if (!hasFocus()) setFocus();
    if (beep_) QApplication::beep();
  }
}

bool TCustomNumEdit::event(QEvent *e) {
  // Shift+Insert and the context menu's paste come here too.
  if (e->type() == QEvent::ShortcutOverride) {
    auto *k = static_cast<QKeyEvent *>(e);
    if (k->matches(QKeySequence::Paste)) {
      e->accept();
      return true;
    }
  }
  const bool r = QLineEdit::event(e);
  // Another font or style: the widest figure takes other room.
  if (cifraCompleta_ && (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange)) AjustarAnchoMinimo();
  return r;
}

void TCustomNumEdit::AjustarAnchoMinimo() {
  // An explicit minimum: a layout keeps it even where it gives the boxes less than they ask.
  setMinimumWidth(AnchoParaTexto(CifraMasAncha()));
}

void TCustomNumEdit::focusInEvent(QFocusEvent *e) {
  // The owner may pass the keyboard on as the box is entered (a payment part with nothing left to
  // take): gone before this arrives, the box was never entered and shows its figure.
  if (!hasFocus()) return;
  if (!editando_) {
    editando_ = true;
    RefreshEditText();
    if (formatOnEditing_) ReformatText();
  }
  QLineEdit::focusInEvent(e);
  // The zero a payment box shows is typed over however the box was entered (a click places the
  // caret after this).
  if (cifraCompleta_ && value_ == 0 && text() == TextoCeroPago()) {
    selectAll();
    QTimer::singleShot(0, this, [p = QPointer<TCustomNumEdit>(this)] {
      if (p && p->hasFocus() && p->text() == TextoCeroPago()) p->selectAll();
    });
  }
  update();
}

void TCustomNumEdit::focusOutEvent(QFocusEvent *e) {
  // Switching to another window or opening a menu is not leaving the box; nor is a move of the
  // focus while a check of its window runs or its message is open.
  if (e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason || saliendo_ ||
      TSalidaCaja::EnCurso(this)) {
    QLineEdit::focusOutEvent(e);
    return;
  }
  // Toward the button that cancels the window nothing is taken, and nothing refused: the box
  // shows its last good figure again.
  if (TSalidaCaja::HaciaCancelar(QApplication::focusWidget())) {
    QLineEdit::focusOutEvent(e);
    editando_ = false;
    RefreshEditText();
    setCursorPosition(0);
    update();
    return;
  }
  if (!DejarPara(QApplication::focusWidget())) {
    // Refused, the box has the focus back: it was not left, and the click that tried goes
    // nowhere.
    TSalidaCaja::RechazarClic(this, e);
    return;
  }
  QLineEdit::focusOutEvent(e);
  editando_ = false;
  setCursorPosition(0);
  update();
  // What the owner does with the value is said by the owner; nothing it raises may reach the
  // event loop.
  try {
    emit Salida();
  } catch (const EAbort &) {
  } catch (const ETarsel &ex) {
    MostrarError(ex.Texto());
  }
}

bool TCustomNumEdit::DejarPara(QWidget *) {
  saliendo_ = true;
  const double anterior = value_;
  const bool ok = TSalidaCaja::Comprobar(this, [this, anterior] {
    try {
      CheckRangeOnExit();
      EvaluateText();
      // The owner's check of what the box holds (a payment part), on the same terms: what was
      // typed, before the box's own range brings it within bounds (a percent of -5 is no 0).
      if (ComprobarSalida) {
        double tecleado = value_;
        if (!TextoANumero(NormalizeText(text()), tecleado)) tecleado = value_;
        ComprobarSalida(tecleado);
      }
    } catch (...) {
      value_ = anterior;  // refused: the box keeps its last good figure
      throw;
    }
  });
  saliendo_ = false;
  // Refused, what was typed stays, selected, to be typed over.
  if (!ok) selectAll();
  return ok;
}

void TCustomNumEdit::paintEvent(QPaintEvent *e) {
  if (editando_ || hasFocus()) {
    QLineEdit::paintEvent(e);
    return;
  }
  QPainter p(this);
  QStyleOptionFrame opt;
  initStyleOption(&opt);
  style()->drawPrimitive(QStyle::PE_PanelLineEdit, &opt, &p, this);
  p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
  p.drawText(AreaValor(), int(alineacion_ & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter, ValueDisplayText());
}

namespace {

// The room a box's button takes at its right, laid out or not yet.
int AnchoBotones(const QLineEdit *caja) {
  int ancho = 0;
  for (const QToolButton *b : caja->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly)) {
    if (b->isHidden()) continue;
    const bool colocado = b->geometry().left() > 0 && b->geometry().right() < caja->width();
    ancho = std::max(ancho, colocado ? caja->width() - b->geometry().left() + 2 : b->sizeHint().width() + 6);
  }
  return ancho;
}

}  // namespace

QRect TCustomNumEdit::AreaValor() const {
  QStyleOptionFrame opt;
  initStyleOption(&opt);
  QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &opt, this);
  r.adjust(2, 0, -2, 0);
  r = r.marginsRemoved(textMargins());
  // The value never runs under a button of the box (the calculator's arrow).
  if (const int b = AnchoBotones(this); b > 0) r.setRight(std::min(r.right(), width() - 1 - b));
  return r;
}

int TCustomNumEdit::AnchoParaTexto(const QString &texto) const {
  // What the frame, the margins and the button take of a box of any width, and the text itself.
  QStyleOptionFrame opt;
  initStyleOption(&opt);
  opt.rect = QRect(0, 0, 1000, std::max(height(), 20));
  const QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &opt, this);
  const QMargins m = textMargins();
  int botones = 0;
  for (const QToolButton *b : findChildren<QToolButton *>(Qt::FindDirectChildrenOnly))
    if (!b->isHidden()) botones = std::max(botones, b->sizeHint().width() + 6);
  return 1000 - r.width() + 4 + m.left() + m.right() + botones + fontMetrics().horizontalAdvance(texto) + 2;
}

namespace {

// `cifra` with every digit made the widest of `fm`'s.
QString ConDigitosMasAnchos(QString cifra, const QFontMetrics &fm) {
  QChar ancha = QLatin1Char('0');
  for (char d = '1'; d <= '9'; ++d)
    if (fm.horizontalAdvance(QLatin1Char(d)) > fm.horizontalAdvance(ancha)) ancha = QLatin1Char(d);
  for (QChar &c : cifra)
    if (c.isDigit()) c = ancha;
  return cifra;
}

}  // namespace

QString TCustomNumEdit::CifraMasAncha() const {
  // 1,111,111,111,111.11 in the box's own format, then every digit made the widest.
  return ConDigitosMasAnchos(FormatFloat(DisplayFormat(), -1111111111111.11), fontMetrics());
}

void TCustomNumEdit::SetCifraCompleta(bool b) {
  if (cifraCompleta_ == b) return;
  cifraCompleta_ = b;
  if (b) AjustarAnchoMinimo();
  if (editando_) RefreshEditText();
  updateGeometry();
}

QString TCustomNumEdit::TextoCeroPago() { return FormatFloat(QStringLiteral("0.00"), 0); }

QSize TCustomNumEdit::sizeHint() const {
  QSize s = QLineEdit::sizeHint();
  if (cifraCompleta_) s.setWidth(std::max(s.width(), AnchoParaTexto(CifraMasAncha())));
  return s;
}

QSize TCustomNumEdit::minimumSizeHint() const {
  QSize s = QLineEdit::minimumSizeHint();
  if (cifraCompleta_) s.setWidth(std::max(s.width(), AnchoParaTexto(CifraMasAncha())));
  return s;
}

void ComprobarComoPartePago(TCustomNumEdit *caja, const QString &nombre) {
  caja->ComprobarSalida = [nombre](double v) { ComprobarPartePago(nombre, v); };
}

void ComprobarComoRetencion(TCustomNumEdit *caja, std::function<double()> total) {
  caja->ComprobarSalida = [total = std::move(total)](double v) {
    ComprobarPartePago(QStringLiteral("Retención"), v);
    ComprobarRetencion(v, total());
  };
}

void CifrasCompletas(QWidget *ventana) {
  for (TCustomNumEdit *c : ventana->findChildren<TCustomNumEdit *>())
    if (!c->DisplayFormat().contains(QLatin1Char('%'))) c->SetCifraCompleta(true);
}

// ---------------------------------------------------------------------------------------------

TCajaCifra::TCajaCifra(QWidget *parent) : QLineEdit(parent) {
  setReadOnly(true);
  setFocusPolicy(Qt::NoFocus);
  setAlignment(Qt::AlignRight);
  // An explicit minimum: a layout keeps it even where it gives the boxes less than they ask.
  setMinimumWidth(AnchoParaTexto(CifraMasAncha()));
}

QString TCajaCifra::TextoMostrado() const { return CifraConMiles(text()); }

QRect TCajaCifra::AreaTexto() const {
  QStyleOptionFrame opt;
  initStyleOption(&opt);
  QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &opt, this);
  r.adjust(2, 0, -2, 0);
  return r.marginsRemoved(textMargins());
}

int TCajaCifra::AnchoParaTexto(const QString &texto) const {
  // What the frame and the margins take of a box of any width, and the text itself.
  QStyleOptionFrame opt;
  initStyleOption(&opt);
  opt.rect = QRect(0, 0, 1000, std::max(height(), 20));
  const QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &opt, this);
  const QMargins m = textMargins();
  return 1000 - r.width() + 4 + m.left() + m.right() + fontMetrics().horizontalAdvance(texto) + 2;
}

QString TCajaCifra::CifraMasAncha() const {
  return ConDigitosMasAnchos(CifraConMiles(QStringLiteral("-1111111111111.11")), fontMetrics());
}

QSize TCajaCifra::sizeHint() const {
  QSize s = QLineEdit::sizeHint();
  s.setWidth(std::max(s.width(), AnchoParaTexto(CifraMasAncha())));
  return s;
}

QSize TCajaCifra::minimumSizeHint() const {
  QSize s = QLineEdit::minimumSizeHint();
  s.setWidth(std::max(s.width(), AnchoParaTexto(CifraMasAncha())));
  return s;
}

bool TCajaCifra::event(QEvent *e) {
  const bool r = QLineEdit::event(e);
  // Another font or style: the widest figure takes other room.
  if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange) {
    setMinimumWidth(AnchoParaTexto(CifraMasAncha()));
    updateGeometry();
  }
  return r;
}

void TCajaCifra::paintEvent(QPaintEvent *) {
  QPainter p(this);
  QStyleOptionFrame opt;
  initStyleOption(&opt);
  style()->drawPrimitive(QStyle::PE_PanelLineEdit, &opt, &p, this);
  p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
  p.drawText(AreaTexto(), int(alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter, TextoMostrado());
}

// ---------------------------------------------------------------------------------------------

TCurrencyEdit::TCurrencyEdit(QWidget *parent) : TCustomNumEdit(parent) {}

TCurrencyEdit *CifraDeSoloLectura(QWidget *padre, const char *nombre, const QString &formato) {
  auto *c = new TCurrencyEdit(padre);
  c->setObjectName(QLatin1String(nombre));
  c->SetDisplayFormat(formato);
  c->setReadOnly(true);
  c->setFocusPolicy(Qt::NoFocus);
  c->setMinimumWidth(110);
  return c;
}

QString TCurrencyEdit::StandardDisplayFormat() const {
  QString moneda;
  for (QChar c : kMoneda) {
    if (c == ',' || c == '.') moneda += QStringLiteral("'") + c + "'";
    else moneda += c;
  }
  const QString numero = ",0." + QString(kDecimalesMoneda, '0');
  QString r;
  switch (kFormatoMoneda) {
    case 0: r = moneda + numero; break;
    case 1: r = numero + moneda; break;
    case 2: r = moneda + " " + numero; break;
    default: r = numero + " " + moneda; break;
  }
  return QStringLiteral("%1;-%1").arg(r);
}

// ---------------------------------------------------------------------------------------------

TRxCalcEdit::TRxCalcEdit(QWidget *parent) : TCustomNumEdit(parent) {
  calc_ = new TRxCalculadora(this);
  connect(calc_, &TRxCalculadora::Cerrar, this, [this](bool tomar) { CerrarCalculadora(tomar); });
  QAction *boton = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
  connect(boton, &QAction::triggered, this, [this] {
    if (CalculadoraAbierta()) CerrarCalculadora(false); else AbrirCalculadora();
  });
  ApplyPopupBeep();
}

TRxCalcEdit::~TRxCalcEdit() = default;

bool TRxCalcEdit::CalculadoraAbierta() const { return calc_ && calc_->isVisible(); }

void TRxCalcEdit::ApplyPopupBeep() {
  if (calc_) calc_->BeepOnError = beep_;
}

double TRxCalcEdit::ValorCalculadora() const { return calc_ ? calc_->Valor() : value_; }

void TRxCalcEdit::AbrirCalculadora() {
  if (CalculadoraAbierta() || isReadOnly()) return;
  double v = value_;
  double leido = 0;
  if (TextoANumero(NormalizeText(text()), leido)) v = leido;
  calc_->Iniciar(v);
  calc_->adjustSize();
  QPoint abajo = mapToGlobal(QPoint(width() - calc_->width(), height()));
  if (const QScreen *s = screen()) {
    const QRect a = s->availableGeometry();
    if (abajo.y() + calc_->height() > a.bottom()) abajo.setY(mapToGlobal(QPoint(0, 0)).y() - calc_->height());
    abajo.setX(qBound(a.left(), abajo.x(), qMax(a.left(), a.right() - calc_->width())));
  }
  calc_->move(abajo);
  calc_->show();
  update();
}

void TRxCalcEdit::CerrarCalculadora(bool tomarValor) {
  if (!CalculadoraAbierta()) return;
  calc_->hide();
  if (tomarValor) {
    value_ = ClampValue(EnSusDecimales(calc_->Valor()), false);
    RefreshEditText();
    // A value taken from the calculator is the user's change as much as one typed.
    emit textEdited(text());
    selectAll();
  }
  update();
}

bool TRxCalcEdit::TeclaParaCalculadora(QKeyEvent *e) {
  if (e->key() == Qt::Key_Escape) {
    CerrarCalculadora(false);
    return true;
  }
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    calc_->Tecla('\r');
    return true;
  }
  if (e->key() == Qt::Key_Backspace) {
    calc_->Tecla('\b');
    return true;
  }
  const QString s = e->text();
  if (s.size() != 1) return false;
  const QChar c = s[0].toUpper();
  static const QString teclas = QStringLiteral("%*+,-./0123456789=CQR_");
  if (!teclas.contains(c)) return false;
  calc_->Tecla(c == ',' ? QChar('.') : c);
  update();
  return true;
}

void TRxCalcEdit::keyPressEvent(QKeyEvent *e) {
  // ClickKey: Alt+Down opens and closes the calculator.
  if (e->key() == Qt::Key_Down && e->modifiers() == Qt::AltModifier) {
    if (CalculadoraAbierta()) CerrarCalculadora(true); else AbrirCalculadora();
    return;
  }
  TCustomNumEdit::keyPressEvent(e);
}

void TRxCalcEdit::focusOutEvent(QFocusEvent *e) {
  if (e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason)
    CerrarCalculadora(false);
  TCustomNumEdit::focusOutEvent(e);
}

// ---------------------------------------------------------------------------------------------

TRxCalculadora::TRxCalculadora(QWidget *parent)
    : QFrame(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
  setFrameStyle(QFrame::Box | QFrame::Raised);
  auto *v = new QVBoxLayout(this);
  v->setContentsMargins(3, 3, 3, 3);
  pantalla_ = new QLabel(this);
  pantalla_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  pantalla_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  v->addWidget(pantalla_);
  auto *g = new QGridLayout;
  g->setSpacing(2);
  const char *filas[5][4] = {{"C", "\b", "%", "/"},
                             {"7", "8", "9", "*"},
                             {"4", "5", "6", "-"},
                             {"1", "2", "3", "+"},
                             {"0", ".", "_", "="}};
  for (int f = 0; f < 5; ++f)
    for (int c = 0; c < 4; ++c) {
      const QChar tecla = QChar::fromLatin1(filas[f][c][0]);
      auto *b = new QPushButton(tecla == '\b' ? QStringLiteral("←") : tecla == '_' ? QStringLiteral("±") : QString(tecla), this);
      b->setFocusPolicy(Qt::NoFocus);
      b->setFixedSize(28, 24);
      connect(b, &QPushButton::clicked, this, [this, tecla] { Tecla(tecla); });
      g->addWidget(b, f, c);
    }
  v->addLayout(g);
  auto *ok = new QPushButton(QStringLiteral("Aceptar"), this);
  ok->setFocusPolicy(Qt::NoFocus);
  connect(ok, &QPushButton::clicked, this, [this] { Tecla('\r'); });
  v->addWidget(ok);
}

void TRxCalculadora::Iniciar(double valor) {
  valor_ = valor;
  texto_ = FloatToStr(valor);
  resultado_ = true;
  Mostrar();
}

void TRxCalculadora::Mostrar() { pantalla_->setText(texto_.isEmpty() ? "0" : texto_); }

bool TRxCalculadora::Calcular() {
  int error = 0;
  const double v = EvaluarTexto(texto_.isEmpty() ? "0" : texto_, error);
  if (error != 0) {
    if (BeepOnError) QApplication::beep();
    texto_ = "Error";
    resultado_ = true;
    Mostrar();
    return false;
  }
  valor_ = v;
  texto_ = FloatToStr(v);
  resultado_ = true;
  Mostrar();
  return true;
}

void TRxCalculadora::Tecla(QChar c) {
  if (texto_ == "Error" && c != 'C' && c != '\r') texto_.clear();
  switch (c.unicode()) {
    case '\r':
      if (texto_ == "Error" || !Calcular()) {
        emit Cerrar(false);
        return;
      }
      emit Cerrar(true);
      return;
    case '=':
      Calcular();
      return;
    case 'C':
      texto_.clear();
      valor_ = 0;
      resultado_ = false;
      break;
    case '\b':
      texto_.chop(1);
      resultado_ = false;
      break;
    case 'Q':  // square root of what is shown
      if (Calcular()) {
        if (valor_ < 0) { texto_ = "Error"; if (BeepOnError) QApplication::beep(); break; }
        valor_ = std::sqrt(valor_);
        texto_ = FloatToStr(valor_);
      }
      break;
    case 'R':  // reciprocal
      if (Calcular()) {
        if (valor_ == 0) { texto_ = "Error"; if (BeepOnError) QApplication::beep(); break; }
        valor_ = 1 / valor_;
        texto_ = FloatToStr(valor_);
      }
      break;
    case '_':  // change sign
      if (Calcular()) {
        valor_ = -valor_;
        texto_ = FloatToStr(valor_);
      }
      break;
    default:
      // A digit right after a result starts a new number; an operator goes on from it.
      if (resultado_ && (c.isDigit() || c == '.')) texto_.clear();
      resultado_ = false;
      texto_.append(c);
      break;
  }
  Mostrar();
}
