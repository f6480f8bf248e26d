#pragma once
#include <QString>
#include <exception>
#include <string>

// A broken rule raises ETarsel with the text of a message (and its number when it comes from
// the message table); the operation stops and the top-level handler shows it.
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
