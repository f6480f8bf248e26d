#pragma once
#include <QString>
#include <exception>
#include <string>

// The error rule of the program: a service (anything below the windows: rules, records,
// arithmetic, data files) either answers a result or raises ETarsel, the one exception type,
// with the text of a message and its number when it comes from the message table. It never
// shows a box for a failure of its own. Windows and menu commands catch it and show it through
// the widgets layer's one helper (core/widgets/cajas.h); the operation stops there.
class ETarsel : public std::exception {
 public:
  explicit ETarsel(QString texto, int numero = 0)
      : texto_(std::move(texto)), numero_(numero), utf8_(texto_.toStdString()) {}
  const char *what() const noexcept override { return utf8_.c_str(); }
  const QString &Texto() const { return texto_; }
  int Numero() const { return numero_; }

 private:
  QString texto_;
  int numero_;
  std::string utf8_;
};

// Refused input that has already been reported (or needs no report): callers never show it.
class EAbort : public std::exception {
 public:
  const char *what() const noexcept override { return "Operación abortada"; }
};
