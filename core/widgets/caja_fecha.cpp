#include "core/widgets/caja_fecha.h"

TCajaFecha::TCajaFecha(QWidget *parent) : QDateEdit(parent) {
  setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  setCalendarPopup(true);
}

// QDateEdit spends Tab on its sections, so leaving a box took three presses; the user expects
// the one press every other box takes.
bool TCajaFecha::focusNextPrevChild(bool next) { return QWidget::focusNextPrevChild(next); }
