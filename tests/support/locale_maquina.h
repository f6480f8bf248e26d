#pragma once
// A machine whose locale writes numbers with a decimal comma, for the length of a test: Qt's
// default locale becomes Spanish and, where the machine has such a locale, the C library's
// numbers too. At the end the program's format is set again, as the test programs start.
#include <QLocale>
#include <clocale>

#include "core/base/formato_numerico.h"

class TLocaleComaDeLaMaquina {
 public:
  TLocaleComaDeLaMaquina() {
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    for (const char *nombre : {"es_ES.UTF-8", "es_ES.utf8", "es_ES", "de_DE.UTF-8", "fr_FR.UTF-8"})
      if (std::setlocale(LC_NUMERIC, nombre)) {
        bibliotecaC_ = true;
        break;
      }
  }
  ~TLocaleComaDeLaMaquina() { FijarFormatoNumerico(); }
  TLocaleComaDeLaMaquina(const TLocaleComaDeLaMaquina &) = delete;
  TLocaleComaDeLaMaquina &operator=(const TLocaleComaDeLaMaquina &) = delete;

  // Whether the C library also writes the comma (the machine has a comma locale).
  bool BibliotecaC() const { return bibliotecaC_; }

 private:
  bool bibliotecaC_ = false;
};
