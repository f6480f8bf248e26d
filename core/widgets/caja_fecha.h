#pragma once
// The date box of the windows: day/month/year with a calendar to pick from. Tab and Shift+Tab
// go to the next or previous control as in any other box; the arrows, the mouse and typing
// move among the day, the month and the year. A date is typed as it is written, "05/02/2024",
// "05022024" or "5/2/2024": the "/" closes a day or a month of one digit and is passed over
// after one of two, and no key typed into the box takes the focus out of it (only Tab, the
// window's Enter or a click do).
//
// A date that does not exist is refused: typing a month or a year that lacks the day already
// typed (31, then 02) leaves the box showing what was typed (31/02/2024), and leaving it, or
// Enter, says that this is no date; the box keeps the focus until its day or month is typed
// again. Meanwhile `date()` holds the month's last day, which nobody is let to save. A day is
// typed whole, up to 31, whatever the month the box shows at the time.
#include <QDate>
#include <QDateEdit>
#include <QString>

#include "core/widgets/salida_caja.h"

class QDateTime;
class QEvent;
class QFocusEvent;
class QKeyEvent;
class QMouseEvent;

class TCajaFecha : public QDateEdit, public TCajaQueSeComprueba {
  Q_OBJECT

 public:
  explicit TCajaFecha(QWidget *parent = nullptr);

  bool DejarPara(QWidget *destino) override;
  // False while the box shows a day its month lacks: `date()` is then only its stand-in, which a
  // window's own check of the date must not take. Nor is the stand-in told: `dateChanged` comes
  // with dates the box shows, once a key is done with.
  bool FechaExiste() const { return diaTecleado_ == 0; }

 protected:
  bool event(QEvent *e) override;
  bool focusNextPrevChild(bool next) override;
  void keyPressEvent(QKeyEvent *e) override;
  void focusOutEvent(QFocusEvent *e) override;
  void mousePressEvent(QMouseEvent *e) override;
  QString textFromDateTime(const QDateTime &dt) const override;

 private:
  // A key other than Enter, its date not told yet.
  void Tecla(QKeyEvent *e);
  // The date as typed, day first, when the month shown lacks that day.
  QString FechaTecleada() const;
  // Puts the day typed back in the text, where the date edit wrote the month's last day.
  void MostrarTecleada();
  // Writes the text as it is, past the date edit's own check that would make it a date.
  void PonerTexto(const QString &texto);
  // A digit typed into the day, which the date edit would bound by the month on show; the first
  // digit of two waits for the second. Answers whether the digit went
  // into the day (in 35 the 5 is the month's).
  bool TeclearDia(int cifra);
  // The day typed, the date when its month has it, then the month to be typed.
  void PonerDia(int dia, bool alMes);
  // A first digit left waiting is the day.
  void CompletarDia();
  // The day typed that the month shown does not have; 0 when the box holds what was typed.
  int diaTecleado_ = 0;
  // The date the box holds in its place (the month's last day), shown as what was typed.
  QDate enLugarDe_;
  bool tecleando_ = false;
  // The first digit of the day typed so far; -1 when none waits.
  int diaParcial_ = -1;
  // A Tab or Shift+Tab is being handled: the one move that leaves the box.
  bool porTab_ = false;
  // The "/" typed: the next section, unless the one before ended by itself.
  void Separador();
  // Whether the section the cursor is in is selected whole: come to, nothing typed in it yet.
  bool SeccionEntera() const;
  // Backspace at a section come to whole takes back the "/" before it and the last digit of the
  // section before, as in a date written out.
  void Retroceder();
  // Tells the date the box shows, once the key is done with, when it is not the one told last.
  void Avisar();
  // The last date told; a key's changes are held back until it is done.
  QDate avisada_;
  bool reteniendo_ = false;
};
