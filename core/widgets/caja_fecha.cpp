#include "core/widgets/caja_fecha.h"

#include <QApplication>
#include <QDate>
#include <QFocusEvent>
#include <QKeyEvent>

#include "core/base/excepciones.h"

TCajaFecha::TCajaFecha(QWidget *parent) : QDateEdit(parent) {
  setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  setCalendarPopup(true);
}

// QDateEdit spends Tab on its sections, so leaving a box took three presses; the user expects
// the one press every other box takes.
bool TCajaFecha::focusNextPrevChild(bool next) { return QWidget::focusNextPrevChild(next); }

QString TCajaFecha::FechaTecleada() const {
  const QDate d = date();
  return QStringLiteral("%1/%2/%3")
      .arg(diaTecleado_, 2, 10, QLatin1Char('0'))
      .arg(d.month(), 2, 10, QLatin1Char('0'))
      .arg(d.year(), 4, 10, QLatin1Char('0'));
}

void TCajaFecha::keyPressEvent(QKeyEvent *e) {
  if (diaTecleado_ && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
    // Enter takes the date as the box holds it: refused like leaving, nothing goes on.
    if (!DejarPara(this)) return;
  }
  const QDate antes = date();
  const Section seccion = currentSection();
  const bool cifra = e->text().size() == 1 && e->text().at(0).isDigit();
  QDateEdit::keyPressEvent(e);
  if (!cifra) return;
  if (seccion == DaySection) {
    diaTecleado_ = 0;
    return;
  }
  // A month or a year typed that lacks the day: the box shows the month's last day instead,
  // which nobody typed.
  const QDate despues = date();
  const int dia = diaTecleado_ ? diaTecleado_ : antes.day();
  if (despues.isValid() && despues.day() < dia && dia > despues.daysInMonth()) {
    diaTecleado_ = dia;
  } else if (diaTecleado_ && despues.isValid()) {
    // The month typed now has the day typed before: that is the date.
    diaTecleado_ = 0;
    setDate(QDate(despues.year(), despues.month(), dia));
  }
}

bool TCajaFecha::DejarPara(QWidget *) {
  if (!diaTecleado_) return true;
  return TSalidaCaja::Comprobar(this, [this] {
    throw ETarsel(QStringLiteral("'%1' no es una fecha válida").arg(FechaTecleada()));
  });
}

void TCajaFecha::focusOutEvent(QFocusEvent *e) {
  // Switching to another window or opening a menu (the calendar) is not leaving the box; nor is
  // its window being hidden, or a move while a check of its window runs or its message is open.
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
