#pragma once
// The date box of the windows: day/month/year with a calendar to pick from. Tab and Shift+Tab
// go to the next or previous control as in any other box; the arrows, the mouse and typing
// move among the day, the month and the year.
//
// A date that does not exist is refused: typing a month that lacks the day already typed
// (31, then 02) makes the box show the month's last day, but leaving it, or Enter, says that the
// date typed is no date, and the box keeps the focus until its day or month is typed again.
#include <QDateEdit>
#include <QString>

#include "core/widgets/salida_caja.h"

class QFocusEvent;
class QKeyEvent;

class TCajaFecha : public QDateEdit, public TCajaQueSeComprueba {
  Q_OBJECT

 public:
  explicit TCajaFecha(QWidget *parent = nullptr);

  bool DejarPara(QWidget *destino) override;

 protected:
  bool focusNextPrevChild(bool next) override;
  void keyPressEvent(QKeyEvent *e) override;
  void focusOutEvent(QFocusEvent *e) override;

 private:
  // The date as typed, day first, when the month shown lacks that day.
  QString FechaTecleada() const;
  // The day typed that the month shown does not have; 0 when the box holds what was typed.
  int diaTecleado_ = 0;
};
