#include "core/widgets/caja_fecha.h"

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QValidator>

#include "core/base/excepciones.h"

TCajaFecha::TCajaFecha(QWidget *parent) : QDateEdit(parent) {
  setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  setCalendarPopup(true);
  // A date set by the window, the calendar, the wheel or the arrows is a date: what was typed
  // is gone with it.
  connect(this, &QDateEdit::dateChanged, this, [this](QDate d) {
    avisada_ = d;
    if (tecleando_) return;
    diaTecleado_ = 0;
    diaParcial_ = -1;
  });
  avisada_ = date();
}

bool TCajaFecha::event(QEvent *e) {
  if (e->type() != QEvent::KeyPress) return QDateEdit::event(e);
  const int tecla = static_cast<QKeyEvent *>(e)->key();
  porTab_ = tecla == Qt::Key_Tab || tecla == Qt::Key_Backtab;
  const bool hecho = QDateEdit::event(e);
  porTab_ = false;
  return hecho;
}

// QDateEdit spends Tab on its sections, so leaving a box took three presses; the user expects
// the one press every other box takes. Its other moves (the "/" typed, Ctrl and an arrow) go
// among the day, the month and the year and never out of the box: a "/" that left it sent the
// rest of the date into the next box, and the day alone was taken.
bool TCajaFecha::focusNextPrevChild(bool next) {
  if (porTab_) return QWidget::focusNextPrevChild(next);
  const int destino = currentSectionIndex() + (next ? 1 : -1);
  if (destino >= 0 && destino < sectionCount()) QDateEdit::focusNextPrevChild(next);
  return true;
}

void TCajaFecha::Separador() {
  if (diaParcial_ >= 0) {
    // A day of one digit: the "/" ends it, and the month comes next.
    const int dia = diaParcial_;
    diaParcial_ = -1;
    if (dia > 0) {
      PonerDia(dia, true);
    } else {
      PonerTexto(textFromDateTime(dateTime()));
      setSelectedSection(DaySection);
    }
    return;
  }
  // A section come to whole, selected: the one before ended by itself (05, 12), and this "/" is
  // the one written after it.
  if (lineEdit()->hasSelectedText()) return;
  if (currentSectionIndex() + 1 < sectionCount()) QDateEdit::focusNextPrevChild(true);
}

bool TCajaFecha::SeccionEntera() const {
  const QLineEdit *caja = lineEdit();
  return caja->hasSelectedText() && caja->selectedText() == sectionText(currentSection());
}

void TCajaFecha::Retroceder() {
  const int anterior = currentSectionIndex() - 1;
  if (sectionAt(anterior) == DaySection) {
    // The day's last digit taken back: its first one waits for another, as while it was typed.
    const QString texto = lineEdit()->text();
    diaParcial_ = texto.at(0).digitValue();
    setCurrentSectionIndex(anterior);
    PonerTexto(texto.left(1) + texto.mid(2));
    lineEdit()->setCursorPosition(1);
    return;
  }
  // The month's or the year's last digit, as Backspace takes it at the end of its section.
  QDateEdit::focusNextPrevChild(false);
  QLineEdit *caja = lineEdit();
  caja->setCursorPosition(caja->selectionStart() + caja->selectedText().size());
  QKeyEvent atras(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
  QDateEdit::keyPressEvent(&atras);
}

void TCajaFecha::Avisar() {
  // Held back while a key is handled; a day its month lacks is not told, only what was typed.
  if (signalsBlocked() || !FechaExiste() || date() == avisada_) return;
  avisada_ = date();
  emit dateTimeChanged(dateTime());
  emit dateChanged(date());
}

QString TCajaFecha::FechaTecleada() const {
  const QDate d = date();
  return QStringLiteral("%1/%2/%3")
      .arg(diaTecleado_, 2, 10, QLatin1Char('0'))
      .arg(d.month(), 2, 10, QLatin1Char('0'))
      .arg(d.year(), 4, 10, QLatin1Char('0'));
}

QString TCajaFecha::textFromDateTime(const QDateTime &dt) const {
  // Whenever the date edit writes its text again (a step, a new section), the date held in
  // place of the one typed still reads as typed.
  if (diaTecleado_ && dt.date() == enLugarDe_) return FechaTecleada();
  return QDateEdit::textFromDateTime(dt);
}

void TCajaFecha::MostrarTecleada() {
  QLineEdit *caja = lineEdit();
  // Only over the date edit's own writing of the date: a section half typed stays as it is.
  if (caja->text() != QDateEdit::textFromDateTime(dateTime())) return;
  const int inicio = caja->selectionStart(), largo = caja->selectedText().size(), cursor = caja->cursorPosition();
  PonerTexto(FechaTecleada());
  if (largo > 0) caja->setSelection(inicio, largo);
  else caja->setCursorPosition(cursor);
}

void TCajaFecha::PonerTexto(const QString &texto) {
  QLineEdit *caja = lineEdit();
  const QSignalBlocker quieto(caja);
  // The box's own check of its text would put the month's last day back at once.
  const QValidator *comprobacion = caja->validator();
  caja->setValidator(nullptr);
  caja->setText(texto);
  caja->setValidator(comprobacion);
}

bool TCajaFecha::TeclearDia(int cifra) {
  if (diaParcial_ < 0 && cifra <= 3) {
    // Shown alone, as the date edit shows a section being typed.
    diaParcial_ = cifra;
    PonerTexto(QString::number(cifra) + lineEdit()->text().mid(2));
    lineEdit()->setCursorPosition(1);
    return true;
  }
  if (diaParcial_ < 0) {
    PonerDia(cifra, true);
    return true;
  }
  const int primera = diaParcial_, dia = primera * 10 + cifra;
  if (dia == 0) return true;  // a day 00 is not begun
  diaParcial_ = -1;
  if (dia > 31) {
    // No day (35): the first digit is the day, this one the month's.
    PonerDia(primera, true);
    return false;
  }
  PonerDia(dia, true);
  return true;
}

void TCajaFecha::PonerDia(int dia, bool alMes) {
  const QDate d = date();
  const QDate tecleada(d.year(), d.month(), dia);
  tecleando_ = true;
  {
    const QSignalBlocker retenida(this);
    if (tecleada.isValid()) {
      diaTecleado_ = 0;
      setDate(tecleada);
    } else {
      diaTecleado_ = dia;
      enLugarDe_ = QDate(d.year(), d.month(), d.daysInMonth());
      setDate(enLugarDe_);
    }
  }
  tecleando_ = false;
  // The date may not have changed, and the text still holds the digit typed alone.
  PonerTexto(textFromDateTime(dateTime()));
  setSelectedSection(alMes ? MonthSection : DaySection);
  Avisar();
}

void TCajaFecha::CompletarDia() {
  if (diaParcial_ < 0) return;
  const int dia = diaParcial_;
  diaParcial_ = -1;
  if (dia > 0) PonerDia(dia, false);
  else PonerTexto(textFromDateTime(dateTime()));
}

void TCajaFecha::mousePressEvent(QMouseEvent *e) {
  CompletarDia();
  QDateEdit::mousePressEvent(e);
}

void TCajaFecha::keyPressEvent(QKeyEvent *e) {
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    // Enter takes the date as the box holds it: refused like leaving, nothing goes on.
    // Otherwise it ends the editing, which the window hears at once.
    if (diaTecleado_ && !DejarPara(this)) return;
    CompletarDia();
    QDateEdit::keyPressEvent(e);
    return;
  }
  if (isReadOnly()) {
    // A box that shows a date nobody changes there: no digit goes into it, and a "/" is nothing.
    if (e->text() != QLatin1String("/")) QDateEdit::keyPressEvent(e);
    return;
  }
  {
    // What the date edit tells while the key is handled may be a date nobody typed (the month's
    // last day for a day it lacks, a step on the way): the date is told once the key is done.
    const QSignalBlocker retenida(this);
    Tecla(e);
  }
  Avisar();
}

// A modifier pressed alone, on its way to the key it changes: the "/" of a Spanish keyboard is
// Shift+7, and AltGr or Shift make other keys' characters.
static bool SoloModificador(int tecla) {
  switch (tecla) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_Mode_switch:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
      return true;
    default:
      return false;
  }
}

void TCajaFecha::Tecla(QKeyEvent *e) {
  // It changes nothing in the date: a day of one digit still waits for its "/".
  if (SoloModificador(e->key())) return;
  if (e->text() == QLatin1String("/")) {
    Separador();
    return;
  }
  if (e->key() == Qt::Key_Backspace && diaParcial_ < 0 && SeccionEntera() && currentSectionIndex() > 0) {
    Retroceder();
    return;
  }
  const bool cifra = e->text().size() == 1 && e->text().at(0).isDigit();
  if (cifra && currentSection() == DaySection) {
    // The date edit bounds the day by the month on show; the day is typed whole here, and its
    // month is judged when the box is left.
    const QLineEdit *caja = lineEdit();
    const bool entero = caja->selectionStart() == 0 && caja->selectedText().size() >= 2;
    if (diaParcial_ >= 0 || entero || caja->cursorPosition() == 0) {
      if (!TeclearDia(e->text().at(0).digitValue())) Tecla(e);
      return;
    }
  }
  if (diaParcial_ >= 0 && (e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete)) {
    // The digit typed alone is taken back, and the day is as it was.
    diaParcial_ = -1;
    PonerTexto(textFromDateTime(dateTime()));
    setSelectedSection(DaySection);
    return;
  }
  CompletarDia();
  const QDate antes = date();
  const Section seccion = currentSection();
  tecleando_ = true;
  QDateEdit::keyPressEvent(e);
  tecleando_ = false;
  const QDate despues = date();
  if (!cifra) {
    // An arrow that stepped the date gave a date; one that only moved among the sections
    // leaves what was typed on show.
    if (despues != antes) diaTecleado_ = 0;
    else if (diaTecleado_) MostrarTecleada();
    return;
  }
  if (seccion == DaySection) {
    diaTecleado_ = 0;
    return;
  }
  // A month or a year typed that lacks the day: the date edit puts the month's last day in its
  // place, which nobody typed; the box goes on showing the day that was.
  const int dia = diaTecleado_ ? diaTecleado_ : antes.day();
  if (despues.isValid() && despues.day() < dia && dia > despues.daysInMonth()) {
    diaTecleado_ = dia;
    enLugarDe_ = despues;
    MostrarTecleada();
  } else if (diaTecleado_ && despues.isValid()) {
    // The month typed now has the day typed before: that is the date.
    diaTecleado_ = 0;
    setDate(QDate(despues.year(), despues.month(), dia));
  }
}

bool TCajaFecha::DejarPara(QWidget *) {
  if (!diaTecleado_) return true;
  return TSalidaCaja::Comprobar(this, [this] {
    // The date named is the one on show.
    throw ETarsel(QStringLiteral("'%1' no es una fecha válida").arg(lineEdit()->text()));
  });
}

void TCajaFecha::focusOutEvent(QFocusEvent *e) {
  // Switching to another window or opening a menu (the calendar) is not leaving the box; nor is
  // its window being hidden, or a move while a check of its window runs or its message is open.
  if (e->reason() == Qt::ActiveWindowFocusReason && diaParcial_ >= 0) {
    // The window went to the back, and a day of one digit still waits for the keys that end it
    // once it comes forward: the date edit shows its date again meanwhile, and the digit typed
    // alone is put back where it was.
    const int parcial = diaParcial_;
    QDateEdit::focusOutEvent(e);
    diaParcial_ = parcial;
    PonerTexto(QString::number(parcial) + lineEdit()->text().mid(2));
    lineEdit()->setCursorPosition(1);
    return;
  }
  CompletarDia();
  QWidget *destino = QApplication::focusWidget();
  const bool sale = e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason &&
                    isVisible() && !TSalidaCaja::EnCurso(this) && destino != this && !isAncestorOf(destino);
  if (sale && diaTecleado_) {
    if (TSalidaCaja::HaciaCancelar(destino)) {
      // Toward the button that cancels the window nothing is refused.
      diaTecleado_ = 0;
    } else if (!DejarPara(destino)) {
      TSalidaCaja::RechazarClic(this, e);
      return;
    }
  }
  QDateEdit::focusOutEvent(e);
}
