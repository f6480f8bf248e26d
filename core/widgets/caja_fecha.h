#pragma once
// The date box of the windows: day/month/year with a calendar to pick from. Tab and Shift+Tab
// go to the next or previous control as in any other box; the arrows, the mouse and typing
// move among the day, the month and the year.
#include <QDateEdit>

class TCajaFecha : public QDateEdit {
  Q_OBJECT

 public:
  explicit TCajaFecha(QWidget *parent = nullptr);

 protected:
  bool focusNextPrevChild(bool next) override;
};
